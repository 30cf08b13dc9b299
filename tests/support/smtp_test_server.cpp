/*
 * Runs an SMTP server as a Python child process and reads back what it accepted through files in a
 * temporary folder. The constructor writes the script, starts it with the folder, mode,
 * certificate and login as arguments, and keeps the port; when it stops early, the port stays 0
 * and m_error holds the reason. The script writes one file for each message, messages() decodes
 * them all anew at each call, and waitForMessages repeats that until enough are there.
 */
#include "support/smtp_test_server.h"

#include "support/https_test_server.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Port 0 lets the system pick a free port, which the script prints once it listens. Each record is
// three base64 lines: sender, recipients, message. Base64 holds no line feed here, so the line
// feeds between recipients cannot be taken for field ends. The record is written as .tmp and
// renamed, so a reader of *.msg never meets half a file. The count of .msg files names the next:
// after two comes 000002.msg. handle_DATA never awaits, so two sessions cannot take the same
// number. A refused recipient is not added to the envelope and so is missing from the record.
const char* SmtpServerScript = R"PY(
import asyncio, base64, os, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

folder, mode, cert, key, user, password = sys.argv[1:7]
mail = os.path.join(folder, 'mail')
os.makedirs(mail, exist_ok=True)

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if mode == 'reject' or address.startswith('refused'):
            return '550 5.1.1 mailbox unavailable'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        n = len([x for x in os.listdir(mail) if x.endswith('.msg')])
        record = b'\n'.join([base64.b64encode(envelope.mail_from.encode()),
                             base64.b64encode('\n'.join(envelope.rcpt_tos).encode()),
                             base64.b64encode(envelope.original_content or envelope.content)])
        tmp = os.path.join(mail, '%06d.tmp' % n)
        with open(tmp, 'wb') as f:
            f.write(record)
        os.rename(tmp, os.path.join(mail, '%06d.msg' % n))
        return '250 Message accepted for delivery'

def authenticate(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)

async def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    def factory():
        options = dict(hostname='localhost', authenticator=authenticate, decode_data=False)
        if mode in ('starttls', 'reject'):
            options.update(tls_context=context, require_starttls=True, auth_required=True,
                           auth_require_tls=True)
        elif mode == 'tls':
            options.update(auth_required=True, auth_require_tls=False)
        else:
            options.update(auth_required=False, auth_require_tls=False)
        return SMTP(Handler(), **options)
    server = await asyncio.get_running_loop().create_server(
        factory, '127.0.0.1', 0, ssl=context if mode == 'tls' else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

}  // namespace

SmtpTestServer::SmtpTestServer(Mode mode, const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
    const TestPki& pki = testPki();
    if (!pki.ok) {
        m_error = pki.error;
        return;
    }
    const QString script = m_dir.filePath(QStringLiteral("smtp_server.py"));
    {
        // The script gets its final name only at commit, so all three steps must succeed before
        // Python is started.
        QSaveFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write(SmtpServerScript) < 0 || !f.commit()) {
            m_error = QStringLiteral("cannot write the server script");
            return;
        }
    }
    // These names must match the ones the script compares with; "plain" is what its last branch,
    // without TLS or login, takes.
    const char* modeName = mode == Mode::StartTls         ? "starttls"
                           : mode == Mode::ImplicitTls    ? "tls"
                           : mode == Mode::RejectRecipients ? "reject"
                                                          : "plain";
    // The system's python3 carries aiosmtpd (Debian's python3-aiosmtpd); another python3 earlier on
    // PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    // The arguments after the script must keep the order in which it unpacks sys.argv[1:7]:
    // folder, mode, certificate, key, user, password.
    m_port = startServerScript(m_process, python,
                               {QStringLiteral("-u"), script, m_dir.path(), QString::fromLatin1(modeName), pki.certFile,
                                pki.keyFile, user, password},
                               QStringLiteral("the SMTP server"), m_error);
}

// The body runs before the members are destroyed, so the stop is asked for while m_dir, into which
// the server writes, still exists.
SmtpTestServer::~SmtpTestServer()
{
    stopServerScript(m_process);
}

QString SmtpTestServer::caFile() const
{
    return testPki().caFile;
}

QList<ReceivedMail> SmtpTestServer::messages() const
{
    QList<ReceivedMail> out;
    QDir dir(m_dir.filePath(QStringLiteral("mail")));
    // The names are numbers padded to six digits, so name order is the order of acceptance. Before
    // the script has made the folder the list is empty.
    const QStringList names = dir.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> parts = f.readAll().split('\n');
        // An empty field still leaves its line feed, so a whole record always splits into three
        // parts; a file with another count is skipped.
        if (parts.size() != 3)
            continue;
        ReceivedMail m;
        m.from = QString::fromUtf8(QByteArray::fromBase64(parts[0]));
        const QString to = QString::fromUtf8(QByteArray::fromBase64(parts[1]));
        // Splitting an empty text would give a list with one empty recipient, not an empty list.
        m.to = to.isEmpty() ? QStringList() : to.split(QLatin1Char('\n'));
        m.data = QByteArray::fromBase64(parts[2]);
        out.push_back(m);
    }
    return out;
}

bool SmtpTestServer::waitForMessages(int count, int deadlineMs) const
{
    return waitUntil([&] { return messages().size() >= count; }, deadlineMs);
}

// Looks for the header in the raw bytes, so it must be spelled exactly so. The result is bytes in
// the part's own character set.
QByteArray ReceivedMail::textPart() const
{
    const qsizetype type = data.indexOf("Content-Type: text/plain");
    if (type < 0)
        return {};
    const qsizetype start = data.indexOf("\r\n\r\n", type) + 4;
    // The line break before a boundary belongs to the boundary, so it is left out of the text. A
    // message with no boundary after the text runs to its end.
    qsizetype end = data.indexOf("\r\n--", start);
    if (end < 0)
        end = data.size();
    const QByteArray in = data.mid(start, end - start);
    QByteArray out;
    // "=C3=A9" becomes the two bytes C3 and A9. Each escape is three bytes long: the branch skips
    // two and the loop one. A "=" with fewer than two bytes after it is copied as it stands.
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;  // a soft line break
        } else if (in[i] == '=' && i + 2 < in.size()) {
            out += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}
