/*
 * Tests the form-posting client in four ways. It checks the two-pass escaping of form text, and
 * the exact bytes of a POST as a local Qt listener receives them. It checks the Host header and
 * URL checks of a built request. It also checks that a post to a closed port throws nothing,
 * records nothing, shows no visible window and gives its socket back. The Listener answers only
 * once the whole body announced by the Content-length header has arrived. The post test destroys
 * the socket right after Post and then waits for that answer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "platform/framework/HTTPSocket.h"
#include "tests/support/TestSupport.h"

using testing_support::WaitUntil;

namespace {

// Collects everything one client sends until it stops sending, then answers.
struct Listener {
  // Listens on a loopback port chosen by the system, which URL reads back.
  QTcpServer server;
  // Everything received on the connection so far, headers included.
  QByteArray received;
  // Set once the reply is written, so a later readyRead never writes a second reply.
  bool answered = false;
  Listener() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* s = server.nextPendingConnection();
      QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
        received += s->readAll();
        int headerEnd = received.indexOf("\r\n\r\n");
        // The search is case-sensitive and matches the "Content-length: " spelling the client
        // writes.
        int lengthAt = received.indexOf("Content-length: ");
        if (headerEnd < 0 || lengthAt < 0) return;
        // 16 is the length of "Content-length: ", so mid takes the digits up to that header's
        // CRLF. With the header at 100 and its CRLF at 119, three digits are taken from 116.
        int length = received.mid(lengthAt + 16, received.indexOf("\r\n", lengthAt) - lengthAt - 16).toInt();
        // The body starts four bytes past the "\r\n\r\n" found, so the reply waits until at least
        // the announced length has come.
        if (received.size() - (headerEnd + 4) >= length && !answered) {
          answered = true;
          s->write("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
          s->disconnectFromHost();
        }
      });
    });
  }
  std::string URL(const std::string& path = "/clientcrashlog.php") const {
    return "http://127.0.0.1:" + std::to_string(server.serverPort()) + path;
  }
};

}  // namespace

// Spaces become '+'. CR, LF and punctuation such as & = ( ) become %XX in uppercase hex, and a
// literal '%' becomes %25. ':', '.', '?', '@', quotes, '|', tab and non-ASCII bytes pass
// unchanged.
TEST(HTTPSocket, EscapesFormTextInTwoPasses) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"1.2.0.3(Beta)", "1.2.0.3%28Beta%29"},
      {"A NilObjectException was raised in frmMain.Methods.DoMerge",
       "A+NilObjectException+was+raised+in+frmMain.Methods.DoMerge"},
      {"100% + 1", "100%25+%2B+1"},
      {"a\r\nb", "a%0D%0Ab"},
      {"&=,/\\][{}`~-_()*^$#!;<>", "%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%3B%3C%3E"},
      {"keep: .?@'\"|\t résumé", "keep:+.?@'\"|\t+résumé"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTTPSocket::EscapeFormText(c.in), c.out) << c.in;
}

TEST(HTTPSocket, PostSendsExactlyTheRequestAndFinishesOnItsOwn) {
  Listener listener;
  Dictionary form;
  form.Value("app", "foliary");
  form.Value("version", "1.2.0.3(Beta)");
  form.Value("stack", "A line\nStack:\n");
  {
    HTTPSocket socket;  // goes out of scope at once: the request must still complete
    socket.SetFormData(form);
    socket.Post(listener.URL());
  }
  ASSERT_TRUE(WaitUntil([&] { return listener.answered; }));
  // Fields are joined with & in the order they were set, and each "\n" of the stack value becomes
  // %0A.
  std::string body = "app=foliary&version=1.2.0.3%28Beta%29&stack=A+line%0AStack:%0A";
  // The headers must come in this order, with Host carrying the port and Content-length counting
  // the escaped body.
  std::string expected = "POST /clientcrashlog.php HTTP/1.0\r\n"
                         "Accept: */*\r\n"
                         "Accept-Language: en\r\n"
                         "Host: 127.0.0.1:" +
                         std::to_string(listener.server.serverPort()) +
                         "\r\n"
                         "Content-type: application/x-www-form-urlencoded\r\n"
                         "Content-length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(listener.received.toStdString(), expected);
}

TEST(HTTPSocket, HostHeaderIsWrittenAsInTheAddress) {
  HTTPSocket socket;
  Dictionary form;
  form.Value("a", "b");
  socket.SetFormData(form);
  // The Host header keeps the address's letter case as written.
  std::string r = socket.BuildRequest("http://Crash.Example.org/clientcrashlog.php");
  EXPECT_NE(r.find("\r\nHost: Crash.Example.org\r\n"), std::string::npos);
  // A scheme other than http, or a port above 65535, gives an empty request.
  EXPECT_EQ(socket.BuildRequest("ftp://x/"), "");
  EXPECT_EQ(socket.BuildRequest("http://host:99999/x"), "");
}

namespace {
// Counts this process's descriptors whose link target begins with "socket:". This works only where
// /proc/self/fd exists. A failed readlink gives an empty path, which is not counted.
int OpenSockets() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string().rfind("socket:", 0) == 0) ++n;
  }
  return n;
}
}  // namespace

// The post returns at once, raises nothing, shows nothing, and gives its
// connection up by itself.
TEST(HTTPSocket, UnreachableServerChangesNothing) {
  // Listening and then closing yields a local port where nothing listens, so the connection is
  // refused.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  quint16 port = probe.serverPort();
  probe.close();  // nothing listens there now
  testing_support::SeamRecorder seam;
  int before = OpenSockets();
  {
    HTTPSocket socket;
    Dictionary form;
    form.Value("a", "b");
    socket.SetFormData(form);
    EXPECT_NO_THROW(socket.Post("http://127.0.0.1:" + std::to_string(port) + "/clientcrashlog.php"));
  }
  // Compared with the count taken before the post, so sockets the process already had do not
  // matter.
  EXPECT_TRUE(WaitUntil([&] { return OpenSockets() == before; })) << "the refused connection is closed";
  EXPECT_TRUE(seam.Records().empty());
  // Passes when there are no top-level widgets or none of them is visible.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || std::none_of(
      QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
      [](QWidget* w) { return w->isVisible(); }));
}
