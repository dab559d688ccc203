/*
 * Tests crash reporting: the first line chosen for each exception class, reports with demangled
 * stack frames, version text, and the full CatchAll path. On that path a report is built, posted
 * as a form to the address in FOLIARY_CRASHLOG_URL and appended to the message log. Each test
 * registers a fresh App, and TearDown releases all windows and unregisters it. CrashLogServer
 * listens on loopback and gathers whatever is posted. QuitRequestedCode() tells the outcome apart:
 * -1 when the program keeps running, 0 when reporting itself failed.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

#include "diagnostics/DebugGlobals.h"
#include "diagnostics/winDebug.h"
#include "platform/framework/Application.h"
#include "platform/framework/HTTPSocket.h"
#include "platform/settings/Settings.h"
#include "shell/App.h"
#include "tests/support/TestSupport.h"

using testing_support::WaitUntil;

namespace {

// Has no table entry of its own; its case expects its base class's line, so the lookup follows
// inheritance rather than the exact class.
class DerivedNil : public NilObjectException {
 public:
  using NilObjectException::NilObjectException;
};

// A registered application object, and no windows left behind.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VersionText and the report read the version fields, StageCode and ExecutableFile from this
    // registered object.
    app_ = std::make_shared<class App>();
    Application::Register(app_);
  }
  void TearDown() override {
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
  }
  std::shared_ptr<class App> app_;
};

// The crash-log endpoint on loopback, collecting what is posted to it.
struct CrashLogServer {
  QTcpServer server;
  QByteArray received;
  CrashLogServer() {
    // Binds an ephemeral loopback port; serverPort() is read only after listen, so the URL names
    // the bound port.
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* s = server.nextPendingConnection();
      // Bytes from every connection go into one buffer, which the tests poll for "stack=".
      QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
    });
    url.emplace("FOLIARY_CRASHLOG_URL",
                "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/clientcrashlog.php");
  }
  // Optional so the variable can be set in the constructor body once the port is known.
  std::optional<testing_support::ScopedEnv> url;
};

template <class E>
E WithStack(E e, std::vector<std::string> frames) {
  // Replaces the captured stack, so BuildReport works on exactly these strings.
  e.Stack = std::move(frames);
  return e;
}

}  // namespace

TEST_F(ReportTest, FirstLineFollowsTheClassTable) {
  const std::string at = "frmMain.Methods.DoMerge";
  struct Case {
    std::shared_ptr<RuntimeException> e;
    std::string line;
  } cases[] = {
      {std::make_shared<TypeMismatchException>(), "A TypeMismatchExcption was raised in " + at},
      {std::make_shared<NilObjectException>(), "A NilObjectException was raised in " + at},
      {std::make_shared<DerivedNil>(), "A NilObjectException was raised in " + at},
      {std::make_shared<IllegalCastException>(), "An IllegaCastException was raised in " + at},
      {std::make_shared<OutOfBoundsException>(), "An OutOfBoundsException was raised in " + at},
      {std::make_shared<StackOverflowException>(), "A StackOverflowException was raised in " + at},
      {std::make_shared<OutOfMemoryException>(), "An OutOfMemoryException was raised in " + at},
      {std::make_shared<InvalidParentException>(), "An InvalidParentException was raised in " + at},
      {std::make_shared<KeyNotFoundException>(), "A KeyNotFoundException was raised in " + at},
      {std::make_shared<ShellNotRunningException>(), "A ShellNotrunningException was raised in " + at},
      {std::make_shared<ShellNotAvailableException>(), "A ShellNotAvailableException was raised in " + at},
      {std::make_shared<UnsupportedFormatException>(), "A UnsupportedFormatException was raised in " + at},
      {std::make_shared<EndException>(), ""},
      {std::make_shared<RuntimeException>(), "An unknown exception was raised in " + at},
      {std::make_shared<IOException>(), "An unknown exception was raised in " + at},
  };
  // Expected lines are compared exactly, character for character; the class name is printed to
  // identify a failing case.
  for (const auto& c : cases) EXPECT_EQ(DebugGlobals::FirstLine(*c.e, at), c.line) << c.e->ClassName();
}

TEST_F(ReportTest, ReportShapeAndDemangledFrames) {
  // Frames that demangle are replaced by their readable form. "not a symbol" stays as it is, since
  // CPPDemangle gives "" for a name that is not mangled.
  auto e = WithStack(NilObjectException(), {"_ZN7frmMain7DoMergeEv", "not a symbol", "_Z3fooi"});
  EXPECT_EQ(DebugGlobals::BuildReport(e, "frmMain.Methods.DoMerge"),
            "A NilObjectException was raised in frmMain.Methods.DoMerge\nStack:\n"
            "frmMain::DoMerge()\nnot a symbol\nfoo(int)");
  // EndException's first line is empty, so the report is only the "\nStack:\n" header with no
  // frames.
  EXPECT_EQ(DebugGlobals::BuildReport(WithStack(EndException(), {}), "X.Events.Open"), "\nStack:\n");
  EXPECT_EQ(DebugGlobals::CPPDemangle("main"), "");
  EXPECT_EQ(DebugGlobals::CPPDemangle("_ZN7frmMain7DoMergeEv"), "frmMain::DoMerge()");
}

// The test expects this to throw on a nil reference; the function exists so its own name shows up
// in the captured stack.
size_t UseNilReference(const Ref<std::string>& s) { return s->size(); }

TEST_F(ReportTest, ARealThrowIsReportedWithReadableFrames) {
  try {
    UseNilReference(nullptr);
  } catch (...) {
    auto frames = DebugGlobals::GetErrorStack(*CurrentException());
    bool readable = false;
    // A frame counts only if it begins with the demangled signature.
    for (const auto& f : frames) readable = readable || f.find("UseNilReference(Ref<") == 0;
    EXPECT_TRUE(readable) << ::testing::PrintToString(frames);
  }
}

TEST_F(ReportTest, VersionTextForEachStage) {
  app_->MajorVersion = 1;
  app_->MinorVersion = 2;
  app_->BugVersion = 0;
  app_->NonReleaseVersion = 3;
  // Stage 0 to 4 maps index for index to a suffix appended directly to major.minor.bug.nonrelease;
  // stage 4 appends nothing.
  const char* suffix[] = {"(Development)", "(Alpha)", "(Beta)", "(Final)", ""};
  for (int stage = 0; stage <= 4; ++stage) {
    app_->StageCode = stage;
    EXPECT_EQ(DebugGlobals::VersionText(), std::string("1.2.0.3") + suffix[stage]);
  }
}

TEST_F(ReportTest, ReportIsPostedAndLogged) {
  CrashLogServer crashLog;
  QByteArray& received = crashLog.received;
  // Stage 2 gives "(Beta)", which form escaping turns into "%28Beta%29".
  app_->StageCode = 2;

  CatchAll("frmMain.Methods.DoMerge", [] { throw NilObjectException(); });

  // The post arrives asynchronously; waiting for "stack=" makes sure the form body is in.
  ASSERT_TRUE(WaitUntil([&] { return received.contains("stack="); }));
  std::string r = received.toStdString();
  EXPECT_EQ(r.rfind("POST /clientcrashlog.php HTTP/1.0\r\n", 0), 0u);
  // Form escaping turns spaces into "+" and newlines into "%0A".
  EXPECT_NE(r.find("stack=A+NilObjectException+was+raised+in+frmMain.Methods.DoMerge%0AStack:%0A"),
            std::string::npos);
  EXPECT_NE(r.find("%28Beta%29"), std::string::npos);
  EXPECT_NE(r.find("app=" + HTTPSocket::EscapeFormText(app_->ExecutableFile()->Name())), std::string::npos);

  auto log = Window::FindOpen<class winDebug>();
  ASSERT_TRUE(log);
  EXPECT_NE(log->txtLog()->Text().find(": A NilObjectException was raised in frmMain.Methods.DoMerge\nStack:\n"),
            std::string::npos);
  EXPECT_EQ(QuitRequestedCode(), -1);
}

TEST_F(ReportTest, SilentOrMissingServerChangesNothingTheUserSees) {
  // Nothing listens on loopback port 1; the log still opens and no quit is requested.
  testing_support::ScopedEnv url("FOLIARY_CRASHLOG_URL", "http://127.0.0.1:1/clientcrashlog.php");
  CatchAll("App.Events.Open", [] { throw OutOfBoundsException(); });
  testing_support::ProcessEventsFor(100);
  EXPECT_TRUE(Window::FindOpen<class winDebug>());
  EXPECT_EQ(QuitRequestedCode(), -1);
}

TEST_F(ReportTest, AFailureWhileReportingQuitsWithCodeZero) {
  // With no App to read, building the report fails, which the test expects to end in quit code 0
  // and no log window.
  Application::UnregisterForTesting();  // no application object: the report cannot be built
  CatchAll("App.Events.Open", [] { throw NilObjectException(); });
  EXPECT_EQ(QuitRequestedCode(), 0);
  EXPECT_FALSE(Window::FindOpen<class winDebug>());
}

TEST_F(ReportTest, CatchAllReturnsTheFallbackAndEveryClassIsCaught) {
  testing_support::ScopedEnv url("FOLIARY_CRASHLOG_URL", "http://127.0.0.1:1/x");
  // When the callable throws, whatever the class, even a plain std::runtime_error, CatchAll
  // returns the fallback; a normal return passes the callable's value through.
  EXPECT_FALSE(CatchAll("A.Methods.B", false, []() -> bool { throw EndException(); }));
  EXPECT_EQ(CatchAll("A.Methods.B", 5, []() -> int { throw std::runtime_error("plain"); }), 5);
  EXPECT_EQ(CatchAll("A.Methods.B", 5, []() -> int { return 7; }), 7);
}

namespace {
// Internal linkage: its frame has no symbol name, only the executable and an offset.
[[gnu::noinline]] void RaiseWhereNoSymbolNamesTheFrame() { throw NilObjectException(); }
}  // namespace

// Frames without a symbol name their module by its file name alone: the folder it
// lies in (a home folder, say) goes neither into the log nor to the crash log.
TEST_F(ReportTest, FramesNameTheirModuleWithoutItsFolder) {
  CrashLogServer crashLog;
  QByteArray& received = crashLog.received;

  CatchAll("frmMain.Methods.DoMerge", [] { RaiseWhereNoSymbolNamesTheFrame(); });

  auto log = Window::FindOpen<class winDebug>();
  ASSERT_TRUE(log);
  std::string text = log->txtLog()->Text();
  std::string exe = settings::ExecutablePath().filename().string();
  std::string folder = settings::ExecutablePath().parent_path().string();
  // A symbol-less frame starts a line with the module's bare file name followed by "(+0x".
  EXPECT_NE(text.find("\n" + exe + "(+0x"), std::string::npos) << text;
  EXPECT_EQ(text.find(folder), std::string::npos) << text;
  std::string stack = text.substr(text.find("Stack:\n"));
  // Searching only from "Stack:\n" on keeps the first line's text out of this check.
  EXPECT_EQ(stack.find('/'), std::string::npos) << "no frame names a folder:\n" << stack;

  ASSERT_TRUE(WaitUntil([&] { return received.contains("stack="); }));
  EXPECT_NE(received.toStdString().find(HTTPSocket::EscapeFormText(exe + "(+0x")), std::string::npos);
  // Checks the escaped form, since that is how the folder would appear in the posted body.
  EXPECT_FALSE(received.contains(QByteArray::fromStdString(HTTPSocket::EscapeFormText(folder))));
}
