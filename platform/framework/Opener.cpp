#include "platform/framework/Opener.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/settings/Settings.h"

namespace opener {
namespace {

namespace fs = std::filesystem;

bool IsExecutable(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0;
}

// A program as the Exec or TryExec value names it: a path, or a name looked up in PATH.
fs::path Resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) return IsExecutable(program) ? fs::path(program) : fs::path();
  return QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
}

// The file's type from its name, e.g. application/msword for "Merged File.doc".
std::string TypeByName(const std::string& path) {
  QString name = QFile::decodeName(QByteArray::fromStdString(fs::path(path).filename().string()));
  return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString();
}

// The desktop entry xdg-mime names as the default program for type ("" for none).
std::string DefaultEntry(const std::string& type) {
  QProcess query;
  query.start("xdg-mime", {"query", "default", QString::fromStdString(type)});
  if (!query.waitForFinished(5000)) {
    query.kill();
    query.waitForFinished(1000);
    return {};
  }
  std::string id = query.readAllStandardOutput().trimmed().toStdString();
  return id.find('/') == std::string::npos ? id : std::string();
}

// The file of a desktop entry: in the applications folder of the user's data folder,
// then of each system data folder; "a-b.desktop" may also be "a/b.desktop".
fs::path EntryFile(const std::string& id) {
  std::vector<fs::path> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  folders.push_back(home && *home ? fs::path(home) : settings::HomeFolder() / ".local" / "share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(':', start), list.size());
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> names{id};
  for (std::string name = id; name.find('-') != std::string::npos;) {
    name[name.find('-')] = '/';
    names.push_back(name);
  }
  for (const auto& folder : folders)
    for (const auto& name : names)
      if (std::error_code ec; fs::is_regular_file(folder / "applications" / name, ec))
        return folder / "applications" / name;
  return {};
}

// A desktop entry's string value with its escapes (\s \n \t \r \\) read.
std::string Unescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char c = value[++i];
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The associated program's command for path, or empty.
std::vector<std::string> AssociatedCommand(const std::string& path) {
  const std::string type = TypeByName(path);
  if (type.empty() || type == "application/octet-stream") return {};
  const std::string id = DefaultEntry(type);
  if (id.empty()) return {};
  const fs::path entry = EntryFile(id);
  std::ifstream in(entry);
  std::string group, exec, tryExec, name, icon, hidden, terminal;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') group = line;
    auto eq = line.find('=');
    if (group != "[Desktop Entry]" || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    value.erase(0, value.find_first_not_of(' '));
    for (auto [k, into] : {std::pair{"Exec", &exec}, {"TryExec", &tryExec}, {"Name", &name}, {"Icon", &icon},
                           {"Hidden", &hidden}, {"Terminal", &terminal}})
      if (key == k && into->empty()) *into = Unescaped(value);
  }
  // An entry that is hidden, wants a terminal or names a program that is not there opens nothing.
  if (exec.empty() || hidden == "true" || terminal == "true") return {};
  if (!tryExec.empty() && Resolve(tryExec).empty()) return {};
  std::vector<std::string> command = ExecArguments(exec, path, name, icon, entry.string());
  if (command.empty()) return {};
  command[0] = Resolve(command[0]).string();
  if (command[0].empty()) return {};
  return command;
}

// Runs command in a process of its own that nobody waits for: the program can end
// while the document stays open. Nothing of the program's is handed on to it.
bool StartDetached(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      close_range(3, ~0U, 0);
      execv(argv[0], argv.data());
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> ExecArguments(const std::string& exec, const std::string& path, const std::string& name,
                                       const std::string& icon, const std::string& entryFile) {
  std::vector<std::string> args;
  bool hasFile = false;
  std::string word;
  bool inWord = false, quoted = false;
  auto finish = [&] {
    if (inWord) args.push_back(word);
    word.clear();
    inWord = false;
  };
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      finish();
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      char code = exec[++i];
      const bool file = code == 'f' || code == 'F' || code == 'u' || code == 'U';
      hasFile = hasFile || file;
      if (file) word += path, inWord = true;
      else if (code == '%') word += '%', inWord = true;
      else if (code == 'c') word += name, inWord = true;
      else if (code == 'k') word += entryFile, inWord = true;
      // "--icon" and the icon as two arguments of their own.
      else if (code == 'i' && word.empty() && !icon.empty()) args.push_back("--icon"), word = icon, inWord = true;
      // The codes no longer in use stand for nothing, not even an empty argument.
    } else {
      word += c;
      inWord = true;
    }
  }
  finish();
  if (!args.empty() && !hasFile) args.push_back(path);
  return args;
}

std::vector<std::string> CommandFor(const std::string& path) {
  if (auto command = AssociatedCommand(path); !command.empty()) return command;
  fs::path office = settings::OfficeProgramFolder() / "soffice";
  if (!IsExecutable(office)) return {};
  return {office.string(), path};
}

bool Open(const std::string& path) {
  auto command = CommandFor(path);
  return !command.empty() && StartDetached(command);
}

}  // namespace opener
