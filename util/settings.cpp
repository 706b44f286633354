#include "settings.h"

#include "messagebox.h"
#include "stringtable.h"
#include "tessutil.h"

#include <QApplication>
#include <cstring>

namespace tessutil {

std::unique_ptr<QSettings> openRegistryKey(const QString& keyPath, bool localMachine)
{
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(u"SOFTWARE", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString organisation = parts.value(0);
    const QString application = parts.value(1);
    auto settings = std::make_unique<QSettings>(
        localMachine ? QSettings::SystemScope : QSettings::UserScope, organisation, application);
    for (qsizetype i = 2; i < parts.size(); ++i)
        settings->beginGroup(parts[i]);
    return settings;
}

void copyToBuffer(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    QByteArray utf8 = text.toUtf8();
    qsizetype n = qMin<qsizetype>(utf8.size(), size - 1);
    // Step back over continuation bytes so a character is never cut.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, utf8.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

static QString utilString(int id)
{
    static const QHash<int, QString> table =
        loadStringTable(QStringLiteral(":/tessutil/strings.tsv"));
    return table.value(id);
}

static bool readValue(const char* keyPath, const char* valueName, bool localMachine, char* buffer,
                      int size)
{
    if (!keyPath || !valueName || !buffer)
        return false;
    auto settings = openRegistryKey(QString::fromUtf8(keyPath), localMachine);
    const QString name = QString::fromUtf8(valueName);
    if (!settings->contains(name))
        return false;
    copyToBuffer(settings->value(name).toString(), buffer, size);
    return true;
}

} // namespace tessutil

using namespace tessutil;

extern "C" {

int cDoGetRegistryValue_Ex(const char* keyPath, const char* valueName, char* buffer)
{
    readValue(keyPath, valueName, false, buffer, 128);
    return 1;
}

int cDoGetRegistryValueLocalMachine(const char* keyPath, const char* valueName, char* buffer)
{
    return readValue(keyPath, valueName, true, buffer, 1024) ? 1 : 0;
}

int cDoSetRegistryValue(const char* keyPath, const char* valueName, const char* text)
{
    static const QString caption = QStringLiteral("Tarnvale Assessment");
    if (!keyPath || !valueName || !text) {
        messageBox(QApplication::activeWindow(), utilString(1613), caption, MsgOk);
        return 0;
    }
    auto settings = openRegistryKey(QString::fromUtf8(keyPath), false);
    if (!settings->isWritable()) {
        messageBox(QApplication::activeWindow(), utilString(1613), caption, MsgOk);
        return 0;
    }
    settings->setValue(QString::fromUtf8(valueName), QString::fromUtf8(text));
    settings->sync();
    if (settings->status() != QSettings::NoError)
        messageBox(QApplication::activeWindow(), utilString(1617), caption, MsgOk);
    return 1;
}
}
