/*
 * Reads and writes the desktop clipboard's text through Qt's application clipboard, converting
 * between UTF-8 std::string and QString.
 */
#include "platform/framework/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool Clipboard::TextAvailable() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The clipboard may hold no data at all, hence the null check.
  return data && data->hasText();
}

std::string Clipboard::Text() const { return QGuiApplication::clipboard()->text().toStdString(); }

void Clipboard::SetText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
