#include "platform/framework/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdio>

#include "platform/framework/Dialogs.h"
#include "platform/framework/TestSeam.h"
#include "platform/framework/Window.h"
#include "platform/settings/Settings.h"

namespace {

std::shared_ptr<Application> g_app;
bool g_quitting = false;
int g_quitCode = -1;

// One running instance per user and home: a second launch hands its documents to
// the first over a local socket.
QString InstanceName() {
  QByteArray key = QByteArray::number(static_cast<qulonglong>(getuid())) + ':' +
                   QByteArray::fromStdString(settings::HomeFolder().string());
  return "foliary-" + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
}

bool HandToRunningInstance(const QStringList& paths) {
  QLocalSocket socket;
  socket.connectToServer(InstanceName());
  if (!socket.waitForConnected(500)) return false;
  socket.write(paths.join('\n').toUtf8() + '\n');
  socket.flush();
  socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return true;
}

void OpenDocuments(const QStringList& paths) {
  for (const QString& p : paths) {
    if (p.isEmpty()) continue;
    auto item = New<FolderItem>(p.toStdString());
    RunGuarded([&] {
      if (g_app) g_app->Event_OpenDocument(item);
    });
  }
}

void ListenForOtherInstances(QObject* parent) {
  auto* server = new QLocalServer(parent);
  QLocalServer::removeServer(InstanceName());
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(InstanceName())) return;
  QObject::connect(server, &QLocalServer::newConnection, [server] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(s, &QLocalSocket::readyRead, [s, buffer] { buffer->append(s->readAll()); });
      QObject::connect(s, &QLocalSocket::disconnected, [s, buffer] {
        buffer->append(s->readAll());
        s->deleteLater();
        OpenDocuments(QString::fromUtf8(*buffer).split('\n', Qt::SkipEmptyParts));
      });
    }
  });
}

}  // namespace

Application::Application()
    : MajorVersion(FOLIARY_MAJOR_VERSION),
      MinorVersion(FOLIARY_MINOR_VERSION),
      BugVersion(FOLIARY_BUG_VERSION),
      NonReleaseVersion(FOLIARY_NON_RELEASE_VERSION),
      StageCode(FOLIARY_STAGE_CODE) {}

Application::~Application() = default;

Application* Application::Current() { return g_app.get(); }
std::shared_ptr<Application> Application::Shared() { return g_app; }
void Application::Register(const std::shared_ptr<Application>& app) { g_app = app; }
void Application::UnregisterForTesting() {
  g_app.reset();
  g_quitting = false;
  g_quitCode = -1;
}

int QuitRequestedCode() { return g_quitCode; }

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Application::HandleMenu(const std::string& itemName, bool* found) {
  auto it = menuHandlers_.find(itemName);
  if (found) *found = it != menuHandlers_.end();
  if (it == menuHandlers_.end()) return false;
  return it->second();
}

Ref<FolderItem> Application::ExecutableFile() const { return ::ExecutableFile(); }

void RunGuarded(const std::function<void()>& call) {
  try {
    call();
  } catch (...) {
    auto e = CurrentException();
    std::fprintf(stderr, "Unhandled %s: %s\n", e->ClassName(), e->Message.c_str());
    if (g_quitting) return;
    MsgBox(std::string("An exception of class ") + e->ClassName() +
           " was not handled. The application must shut down.");
    Quit(1);
  }
}

void Quit(int exitCode) {
  if (g_quitting) return;
  g_quitting = true;
  g_quitCode = exitCode;
  // Windows close first (their Close events save what they keep), then the application.
  for (auto& w : Window::OpenWindows()) w->Close();
  if (g_app) {
    auto app = g_app;
    try {
      app->Event_Close();
    } catch (...) {
    }
  }
  QCoreApplication::exit(exitCode);
}

int RunApplication(int argc, char** argv, const std::function<void()>& startup,
                   const std::function<void()>& finish) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Foliary");
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList documents;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i].startsWith('-')) continue;
    documents << QFileInfo(args[i]).absoluteFilePath();
  }
  if (HandToRunningInstance(documents)) return 0;
  ListenForOtherInstances(&qapp);

  g_quitting = false;
  startup();
  TestSeam::StartFromEnvironment();
  QTimer::singleShot(0, [documents] {
    RunGuarded([] {
      if (g_app) g_app->Event_Open();
    });
    OpenDocuments(documents);
  });
  int code = QApplication::exec();
  if (finish) finish();
  g_app.reset();
  Window::ReleaseAllWindows();
  return code;
}
