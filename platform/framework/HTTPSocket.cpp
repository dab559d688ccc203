/*
 * Builds HTTP/1.0 POST requests whose body is the form text from SetFormData, and sends each one
 * through a self-deleting PostJob on the Qt event loop. ParseURL splits an http URL into the Host
 * header text, the server to connect to and the path. BuildRequest and Post both rely on it, so a
 * URL that Post refuses is one for which BuildRequest returns empty. The body and content type
 * come from the last SetFormData call.
 */
#include "platform/framework/HTTPSocket.h"

#include <QTcpSocket>
#include <QTimer>

#include "platform/framework/HostPort.h"

namespace {

struct Endpoint {
  std::string host;  // as written, with ":port" when given
  HostPort server;
  std::string path = "/";
  bool ok = false;
};

Endpoint ParseURL(const std::string& url) {
  Endpoint e;
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return e;
  std::string rest = url.substr(scheme.size());
  auto slash = rest.find('/');
  e.host = rest.substr(0, slash);
  if (slash != std::string::npos) e.path = rest.substr(slash);
  e.server = ParseHostPort(e.host);
  e.ok = e.server.ok;
  return e;
}

// Sends one request, reads and drops the answer, and deletes itself when the
// server closes, on an error, or after a time limit.
class PostJob : public QObject {
 public:
  // The request is written only after the connection is made. Disconnection, an error and the
  // 30-second timer all end in deleteLater, and the socket, being a member, goes with the job.
  PostJob(const Endpoint& e, const std::string& request) : request_(request) {
    connect(&socket_, &QTcpSocket::connected, this, [this] {
      socket_.write(request_.data(), static_cast<qint64>(request_.size()));
    });
    // Incoming data is read and dropped so it does not pile up in the socket's buffer.
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { socket_.readAll(); });
    connect(&socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { deleteLater(); });
    QTimer::singleShot(30000, this, [this] {
      socket_.abort();
      deleteLater();
    });
    socket_.connectToHost(QString::fromStdString(e.server.name), e.server.port);
  }

 private:
  QTcpSocket socket_;
  std::string request_;
};

}  // namespace

// Each listed character becomes %XX with upper-case hex digits and a space becomes '+'. All other
// bytes, non-ASCII ones included, pass unchanged: "a b&c" becomes "a+b%26c".
std::string HTTPSocket::EscapeFormText(const std::string& text) {
  static const char kEscaped[] = {'%', '&', '=', ',', '/', '\\', ']', '[', '{', '}', '`', '~', '-', '_',
                                  '(', ')', '*', '^', '$', '#', '!', '+', ';', '<', '>', '\r', '\n'};
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    bool escape = false;
    for (char e : kEscaped) escape = escape || c == e;
    if (escape) {
      auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else if (c == ' ') {
      out += '+';
    } else {
      out += c;
    }
  }
  return out;
}

void HTTPSocket::SetFormData(const Dictionary& form) {
  body_.clear();
  for (const auto& [name, value] : form.Items()) {
    // Pairs keep the order of Items().
    if (!body_.empty()) body_ += '&';
    body_ += EscapeFormText(name) + '=' + EscapeFormText(value);
  }
  contentType_ = "application/x-www-form-urlencoded";
}

std::string HTTPSocket::BuildRequest(const std::string& url) const {
  Endpoint e = ParseURL(url);
  if (!e.ok) return {};
  std::string r = "POST " + e.path + " HTTP/1.0\r\n";
  r += "Accept: */*\r\n";
  r += "Accept-Language: en\r\n";
  r += "Host: " + e.host + "\r\n";
  r += "Content-type: " + contentType_ + "\r\n";
  // The length counts body bytes, so an empty form sends "Content-length: 0".
  r += "Content-length: " + std::to_string(body_.size()) + "\r\n";
  r += "\r\n";
  r += body_;
  return r;
}

void HTTPSocket::Post(const std::string& url) {
  Endpoint e = ParseURL(url);
  if (!e.ok) return;
  new PostJob(e, BuildRequest(url));
}
