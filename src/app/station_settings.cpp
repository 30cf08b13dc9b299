/*
 * Reads and writes the station's settings as key=value lines and makes sure at start-up that the
 * station has an installation key. loadOrCreate drives the rest: it loads the file, narrows its
 * permissions, and draws and saves a new key when the loaded one is not 32 bytes long. Values pass
 * through escape on the way out and unescape on the way in, so a line break inside a value cannot
 * split its line. The key names in load and save have to match, since they are the only link
 * between the two.
 */
#include "app/station_settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileDevice>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>
#include <QStringConverter>
#include <QTextStream>

namespace {

// The backslash is doubled first; done last, it would also double the backslashes that the two
// line-break replacements have just put in.
QString escape(QString v)
{
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    v.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return v;
}

// Undoes escape in one pass from left to right, so a doubled backslash is used up before the
// letter after it is looked at: C:\\new gives C:\new and no line break. A backslash before any
// other character gives that character, and a single one at the very end is kept.
QString unescape(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar c = v[++i];
            out += c == QLatin1Char('n') ? QLatin1Char('\n') : c == QLatin1Char('r') ? QLatin1Char('\r') : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Anything but these three words, in any case and with blanks around them, counts as off, an empty
// value included.
bool isOn(const QString& v)
{
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
}

}  // namespace

// Sets only the fields whose keys the file names; the others keep what they held before the call.
// When a key appears twice the later line wins, and a line without an equals sign or with an
// unknown key is passed over.
bool StationSettings::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString all = QString::fromUtf8(f.readAll());
    // The two-character break stands first in the pattern, so that a CR LF pair ends one line and
    // is not taken for two breaks.
    const QStringList lines = all.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign separates, so a value may hold more of them, as the padding
        // of a Base64 key does.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The value is not trimmed here, so blanks at its ends survive a save and a load; the
        // entries that need trimming do it themselves.
        const QString value = unescape(line.mid(eq + 1));
        if (key == QLatin1String("postgres")) postgres = isOn(value);
        else if (key == QLatin1String("ActLike")) {
            // The station number decides what a station may do: anything but 0 to 6 is refused,
            // never read as the master station.
            bool whole = false;
            // toLongLong gives 0 for a text it cannot read, and 0 is a valid station, so the flag
            // is what tells "0" from "abc". A "7" is a whole number but above MaxStation, and goes
            // to invalidActLike too.
            const qint64 n = value.trimmed().toLongLong(&whole);
            if (whole && n >= 0 && n <= MaxStation) {
                ActLike = n;
                invalidActLike.reset();
            } else {
                invalidActLike = value;
            }
        }
        else if (key == QLatin1String("LunchOnly")) LunchOnly = value;
        else if (key == QLatin1String("ProgramType")) ProgramType = value;
        else if (key == QLatin1String("SchoolName")) SchoolName = value;
        else if (key == QLatin1String("SchoolAddrs")) SchoolAddrs = value;
        else if (key == QLatin1String("CSZ")) CSZ = value;
        else if (key == QLatin1String("PhNumber")) PhNumber = value;
        else if (key == QLatin1String("Ririr")) Ririr = value;
        else if (key == QLatin1String("RirirName")) RirirName = value;
        else if (key == QLatin1String("RirirURL")) RirirURL = value;
        else if (key == QLatin1String("RirirServer")) RirirServer = value;
        else if (key == QLatin1String("ServerUser")) ServerUser = value;
        else if (key == QLatin1String("ServerPassword")) ServerPassword = value;
        else if (key == QLatin1String("ServerCAFile")) ServerCAFile = value;
        else if (key == QLatin1String("UploadKey")) UploadKey = value;
        else if (key == QLatin1String("PaymentHost")) PaymentHost = value;
        else if (key == QLatin1String("PaymentCAFile")) PaymentCAFile = value;
        else if (key == QLatin1String("MailCAFile")) MailCAFile = value;
        else if (key == QLatin1String("InstallationKey")) InstallationKey = QByteArray::fromBase64(value.trimmed().toLatin1());
    }
    return true;
}

// QSaveFile writes to a temporary file and puts it in place of the old one at commit, so a save
// that fails leaves the previous settings as they were.
bool StationSettings::save(const QString& path, QString* error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Asked for while the file is still empty, before the account and the keys are written into
    // it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text;
    // The text is built from the fields alone, so a new setting needs a line here and a branch in
    // load; an entry that load does not know is gone after the next save.
    auto put = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + escape(value) + QLatin1Char('\n');
    };
    text += QStringLiteral("# Station settings. Keep this file private: it holds the server account and keys.\n");
    put("postgres", postgres ? QStringLiteral("1") : QStringLiteral("0"));
    put("ActLike", QString::number(ActLike));
    put("LunchOnly", LunchOnly);
    put("ProgramType", ProgramType);
    put("SchoolName", SchoolName);
    put("SchoolAddrs", SchoolAddrs);
    put("CSZ", CSZ);
    put("PhNumber", PhNumber);
    put("Ririr", Ririr);
    put("RirirName", RirirName);
    put("RirirURL", RirirURL);
    put("RirirServer", RirirServer);
    put("ServerUser", ServerUser);
    put("ServerPassword", ServerPassword);
    put("ServerCAFile", ServerCAFile);
    put("UploadKey", UploadKey);
    put("PaymentHost", PaymentHost);
    put("PaymentCAFile", PaymentCAFile);
    put("MailCAFile", MailCAFile);
    put("InstallationKey", QString::fromLatin1(InstallationKey.toBase64()));
    f.write(text.toUtf8());
    // QSaveFile remembers a failed write and then refuses to commit, so this one check covers the
    // write above as well.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

StationSettings StationSettings::loadOrCreate(const QString& programFolder, QString* error)
{
    StationSettings s;
    const QString path = QDir(programFolder).filePath(QLatin1String(FileName));
    const QString shown = QDir::toNativeSeparators(path);
    QString why;
    // Returns before anything is saved: the file exists but could not be read, and going on would
    // replace its settings with defaults and a new key.
    if (!s.load(path, &why)) {
        if (error)
            *error = QStringLiteral("The station settings file \"") + shown + QStringLiteral("\" could not be read: ") + why +
                     QStringLiteral(".");
        return s;
    }
    QStringList problems;
    // The file holds the server account and keys: whoever else can read it is put out.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The permissions are changed only when a group or other bit is set, and a problem is noted
    // only when that change fails. The settings are used either way.
    if (QFile::exists(path) && (QFile::permissions(path) & others) &&
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        problems << QStringLiteral("The station settings file \"") + shown +
                        QStringLiteral("\" can be read by other users of this computer, and the program could not make "
                                       "it private. Make it readable and writable by its owner only.");
    // A missing key and one whose Base64 text decodes to another length are both replaced here.
    if (s.InstallationKey.size() != 32) {
        QByteArray key(32, '\0');
        // The generator fills whole 32-bit values, so the 32 bytes are drawn as eight of them.
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(key.data()),
                                             reinterpret_cast<quint32*>(key.data() + key.size()));
        s.InstallationKey = key;
        if (!s.save(path, &why)) {
            // A key that is not in the file is lost at the next start, and with it whatever it
            // protected: nothing is protected under it.
            s.InstallationKey.clear();
            problems << QStringLiteral("The station settings file \"") + shown +
                            QStringLiteral("\" could not be written (") + why +
                            QStringLiteral("), so this station has no installation key. The e-mail password and the "
                                           "merchant code cannot be saved on this station until the file can be "
                                           "written: make the program's folder writable and start the program again.");
        }
    }
    // With no problems this sets an empty text, so the caller can tell success by an empty error;
    // two problems are set apart by a blank line.
    if (error)
        *error = problems.join(QStringLiteral("\r\r"));
    return s;
}
