/*
 * Reads and parses the help file. The text is split into lines; each @topic or @popup line opens a
 * section, and the plain lines after it are appended to the section opened last. On failure the
 * caller's HelpFile is left untouched, and the error names the faulty line. HelpFileHtml joins the
 * topics into one page.
 */
#include "console/window/help/HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace console::window {
namespace {

const QRegularExpression kTopicLine(QStringLiteral("^@topic ([a-z][a-z0-9-]*) (\\S.*)$"));
const QRegularExpression kPopupLine(QStringLiteral("^@popup (0x[0-9A-Fa-f]{1,8}|[0-9]{1,10})$"));

// Hex after 0x, decimal otherwise. The pattern allows ten decimal digits, so 4294967296 gets past
// it and is refused here by the range check.
bool ParseContext(const QString& text, DWORD& context) {
    bool ok = false;
    const qulonglong value =
        text.startsWith(QStringLiteral("0x")) ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull) {
        return false;
    }
    context = static_cast<DWORD>(value);
    return true;
}

} // namespace

QString HelpFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vtarn.hlp"));
}

bool ParseHelpFile(const QByteArray& content, HelpFile& file, QString& error) {
    if (content.size() > kMaxHelpFileBytes) {
        error = QStringLiteral("the file is larger than %1 bytes").arg(kMaxHelpFileBytes);
        return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(content);
    if (decoder.hasError()) {
        error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    HelpFile parsed;
    QString* body = nullptr; // the section the lines go to
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        // Splitting on \n leaves a \r at the end of each line of a CRLF file, and it is removed
        // here.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const auto fail = [&](const QString& what) {
            error = QStringLiteral("line %1: %2").arg(QString::number(index + 1), what);
            return false;
        };
        if (!line.startsWith(QLatin1Char('@'))) {
            if (body != nullptr) {
                body->append(line).append(QLatin1Char('\n'));
            } else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                return fail(QStringLiteral("text before the first section"));
            }
            continue;
        }
        if (const QRegularExpressionMatch topic = kTopicLine.match(line); topic.hasMatch()) {
            for (const HelpTopic& known : parsed.topics) {
                if (known.name == topic.captured(1)) {
                    return fail(QStringLiteral("a second topic named %1").arg(known.name));
                }
            }
            parsed.topics.push_back({topic.captured(1), topic.captured(2).trimmed(), QString()});
            // body is set again after every push_back, so a pointer into the vector is never used
            // after the vector may have moved; map elements do not move.
            body = &parsed.topics.back().html;
            continue;
        }
        DWORD context = 0;
        // A matching line whose number is out of range falls through to the error below.
        if (const QRegularExpressionMatch popup = kPopupLine.match(line);
            popup.hasMatch() && ParseContext(popup.captured(1), context)) {
            if (parsed.popups.count(context) != 0) {
                return fail(QStringLiteral("a second pop-up for context %1").arg(popup.captured(1)));
            }
            body = &parsed.popups[context];
            continue;
        }
        return fail(
            QStringLiteral("\"%1\" is neither \"@topic NAME TITLE\" nor \"@popup CONTEXT\"").arg(line));
    }
    // Pop-up texts lose their surrounding blank lines, while topic bodies keep theirs.
    for (auto& [context, popup] : parsed.popups) {
        popup = popup.trimmed();
    }
    if (parsed.topics.empty()) {
        error = QStringLiteral("the file has no topic");
        return false;
    }
    file = std::move(parsed);
    return true;
}

bool ReadHelpFile(const QString& path, HelpFile& file, QString& error) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        error = input.errorString();
        return false;
    }
    if (input.size() > kMaxHelpFileBytes) {
        error = QStringLiteral("the file is larger than %1 bytes").arg(kMaxHelpFileBytes);
        return false;
    }
    // Reading one byte past the limit lets ParseHelpFile refuse a file that grew after the size
    // check.
    return ParseHelpFile(input.read(kMaxHelpFileBytes + 1), file, error);
}

QString HelpFileHtml(const HelpFile& file) {
    QString html = QStringLiteral("<html><body>");
    for (const HelpTopic& topic : file.topics) {
        // The three-argument arg fills every marker in one pass, so a % in a title or body is not
        // taken for a marker. The name needs no escaping, since the topic pattern allows only
        // lowercase letters, digits and hyphens.
        html += QStringLiteral("<h2><a name=\"%1\"></a>%2</h2>\n%3")
                    .arg(topic.name, topic.title.toHtmlEscaped(), topic.html);
    }
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace console::window
