#include "merge/MergeScript.h"

#include "platform/framework/Core.h"

namespace {

// Kept in Base64, as the program has always kept them, and decoded as appended.
const char kTellWord[] = "dGVsbCBhcHBsaWNhdGlvbiAiTWljcm9zb2Z0IFdvcmQi";  // tell application "Microsoft Word"
const char kActivate[] = "YWN0aXZhdGU=";                                  // activate
const char kSetNewPath[] = "c2V0IG5ld1BhdGggdG8gIg==";                    // set newPath to "
const char kCreateNewDoc[] = "c2V0IG5ld0RvYyB0byBjcmVhdGUgbmV3IGRvY3VtZW50";  // set newDoc to create new document
const char kSetMyPath[] = "c2V0IG15UGF0aCB0byAi";                         // set myPath to "
const char kOpenMyPath[] = "b3BlbiBteVBhdGg=";                            // open myPath
const char kSetMyDoc[] = "c2V0IG15RG9jIHRvIGRvY3VtZW50ICI=";              // set myDoc to document "
const char kTellMyDoc[] = "dGVsbCBteURvYw==";                             // tell myDoc
const char kSelectMyDoc[] = "c2VsZWN0IG15RG9j";                           // select myDoc
const char kEndTell[] = "ZW5kIHRlbGw=";                                   // end tell
const char kCopySelection[] = "Y29weSBvYmplY3Qgc2VsZWN0aW9u";             // copy object selection
const char kCloseMyDoc[] = "Y2xvc2UgbXlEb2Mgc2F2aW5nIG5v";                // close myDoc saving no
const char kTellNewDoc[] = "dGVsbCBuZXdEb2M=";                            // tell newDoc
const char kPasteSelection[] = "cGFzdGUgb2JqZWN0IHNlbGVjdGlvbg==";        // paste object selection
const char kInsertPage[] = "aW5zZXJ0IHBhZ2U=";                            // insert page
const char kToggleLandscape[] = "dG9nZ2xlIHBvcnRyYWl0IHBhZ2Ugc2V0dXAgb2YgYWN0aXZlIGRvY3VtZW50";  // toggle portrait page setup of active document
const char kSaveAs[] = "c2F2ZSBhcyBuZXdEb2MgZmlsZSBuYW1lIG5ld1BhdGg=";    // save as newDoc file name newPath
const char kActiveDoc[] = "c2V0IG5ld0RvYyB0byBhY3RpdmUgZG9jdW1lbnQ=";     // set newDoc to active document
const char kCloseNewDoc[] = "Y2xvc2UgbmV3RG9j";                           // close newDoc
const char kSelectNewDoc[] = "c2VsZWN0IG5ld0RvYw==";                      // select newDoc
const char kQuit[] = "cXVpdCBzYXZpbmcgbm8=";                              // quit saving no

}  // namespace

std::string MergeScript::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

void MergeScript::Append(const char* base64Line) { lines_.push_back(DecodeBase64(base64Line)); }

MergeScript::MergeScript(const std::string& outputPath) {
  Append(kTellWord);
  Append(kActivate);
  Append(kSetNewPath);
  lines_.back() += Escape(outputPath) + "\"";
  Append(kCreateNewDoc);
}

void MergeScript::AddDocument(const std::string& absolutePath, const std::string& name, bool pageBreakAfter) {
  Append(kSetMyPath);
  lines_.back() += Escape(absolutePath) + "\"";
  Append(kOpenMyPath);
  Append(kSetMyDoc);
  lines_.back() += Escape(name) + "\"";
  Append(kTellMyDoc);
  Append(kSelectMyDoc);
  Append(kEndTell);
  Append(kCopySelection);
  Append(kCloseMyDoc);
  Append(kTellNewDoc);
  Append(kActivate);
  Append(kEndTell);
  Append(kPasteSelection);
  if (pageBreakAfter) Append(kInsertPage);
}

void MergeScript::Finish(bool landscape) {
  if (landscape) Append(kToggleLandscape);
  Append(kSaveAs);
  Append(kActiveDoc);
  Append(kCloseNewDoc);
  Append(kCreateNewDoc);
  Append(kTellNewDoc);
  Append(kSelectNewDoc);
  Append(kEndTell);
  Append(kCopySelection);
  Append(kQuit);
  Append(kEndTell);
}

std::string MergeScript::Text() const { return Join(lines_, EndOfLineMacintosh()); }
