#pragma once
// The console's help file, vtarn.hlp beside the program: topics for the help window and pop-up
// texts by help context (the file's format is described at its top). The file is input like any
// other: a file that is too large, not UTF-8, or malformed is refused with the line at fault.
#include "platform/win32/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace console::window {

inline constexpr qint64 kMaxHelpFileBytes = 1024 * 1024;

struct HelpTopic {
    QString name; // the anchor the window scrolls to
    QString title;
    QString html;
};

struct HelpFile {
    std::vector<HelpTopic> topics;
    std::map<DWORD, QString> popups;
};

// The help file's place: vtarn.hlp in the program's folder.
QString HelpFilePath();

// False with `error` naming the line when the text is not a help file.
bool ParseHelpFile(const QByteArray& content, HelpFile& file, QString& error);
bool ReadHelpFile(const QString& path, HelpFile& file, QString& error);

// The whole help as one HTML page: every topic under a heading, with an anchor of its name.
QString HelpFileHtml(const HelpFile& file);

} // namespace console::window
