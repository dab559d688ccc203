#pragma once
// A small HTTP/1.0 client on the event loop. Post sends the request and returns at
// once; the request then finishes on its own (the answer is read and dropped), with
// a time limit, even when nothing keeps a reference to the socket.
#include <string>

#include "platform/framework/Dictionary.h"

class HTTPSocket {
 public:
  // Encodes the form as the body (each name and value escaped, pairs joined by
  // "&") and sets the content type application/x-www-form-urlencoded.
  void SetFormData(const Dictionary& form);
  // Starts a POST to url ("http://host[:port]/path").
  void Post(const std::string& url);

  // The escaping of one form name or value.
  static std::string EscapeFormText(const std::string& text);
  // The exact request bytes Post sends for url; empty when url is unusable.
  std::string BuildRequest(const std::string& url) const;

  std::string Body() const { return body_; }

 private:
  std::string body_;
  std::string contentType_;
};
