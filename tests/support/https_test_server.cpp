/*
 * Makes throwaway certificates with openssl and runs a Python server script as a child process for
 * tests to talk to over TLS. The certificates are made on the first call of testPki and shared by
 * the servers of the test program. Each server has its own temporary folder, and that folder is
 * the channel between the two processes: setReply writes the files the script answers from, and
 * requests reads the log the script appends to. Only the port number comes back another way, on
 * the script's standard output. A failure at any stage of the start leaves the port at 0 and a
 * text in the error.
 */
#include "support/https_test_server.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The arguments are the folder, the mode, the certificate and the key. Port 0 in the bind lets the
// system pick a free port, which is then printed and flushed. A log line is four base64 fields
// with spaces between them; base64 output has no space or newline, so any body fits on one line.
// The request is logged before the answer goes out, so a client that has its answer finds its
// request in the log. In silent mode the held list keeps a reference to the accepted sockets,
// since Python would close a dropped one and end the client's wait.
const char* ServerScript = R"PY(
import base64, http.server, os, socket, ssl, sys

folder, mode, cert, key = sys.argv[1:5]

def read(name, default):
    try:
        with open(os.path.join(folder, name), 'rb') as f:
            return f.read()
    except OSError:
        return default

class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        record = b' '.join(base64.b64encode(x) for x in (
            self.command.encode(), self.path.encode(),
            (self.headers.get('Content-Type') or '').encode(), body))
        with open(os.path.join(folder, 'requests.log'), 'ab') as f:
            f.write(record + b'\n')
        status = int(read('status', b'200'))
        reply = read('reply', b'')
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    do_POST = answer
    do_GET = answer

    def log_message(self, *args):
        pass

if mode == 'silent':
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
else:
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()
)PY";

bool runOpenssl(const QString& folder, const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when openssl could not be started or ran past 60 seconds. The
    // channels are merged, so the error text carries what openssl printed on either one.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // QSaveFile writes to a temporary file and renames it in commit, so the running script reads
    // either the old content or the new, not half of it. A failed write makes commit return false,
    // which is why the result of write is not looked at.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

TestPki makePki()
{
    // Static, because the returned paths point into this folder and must stay valid until the
    // program ends.
    static QTemporaryDir dir;
    TestPki pki;
    const QString d = dir.path();
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Makes a self-signed CA. The file names are relative and land in the folder because
    // runOpenssl sets it as the working directory. The -nodes option leaves the key unencrypted,
    // so openssl does not stop to ask for a passphrase.
    auto ca = [&](const QString& name, const QString& subject) {
        return runOpenssl(d,
                          QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                              QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                          QStringLiteral("-out"), name + QStringLiteral(".pem"),
                                          QStringLiteral("-days"), QStringLiteral("3"), QStringLiteral("-subj"),
                                          subject, QStringLiteral("-addext"),
                                          QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                          QStringLiteral("-addext"),
                                          QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                          &pki.error);
    };
    if (!ca(QStringLiteral("ca"), QStringLiteral("/CN=Lunchroom Test CA")) ||
        !ca(QStringLiteral("other"), QStringLiteral("/CN=Another Test CA")))
        return pki;
    // Two steps: a key with a signing request, then a certificate signed by "ca". The extensions
    // go in through a file at the signing step, and the host names stand there, in subjectAltName;
    // the subject is the same for both servers.
    auto server = [&](const QString& name, const QByteArray& altNames) {
        if (!writeFile(QDir(d).filePath(name + QStringLiteral(".ext")),
                       "subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\n"
                       "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")) {
            pki.error = QStringLiteral("cannot write the extension file");
            return false;
        }
        return runOpenssl(d,
                          QStringList{QStringLiteral("req")} + ec +
                              QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                          QStringLiteral("-out"), name + QStringLiteral(".csr"),
                                          QStringLiteral("-subj"), QStringLiteral("/CN=test server")},
                          &pki.error) &&
               runOpenssl(d,
                          {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                           name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                           QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                           QStringLiteral("-days"), QStringLiteral("3"), QStringLiteral("-extfile"),
                           name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".pem")},
                          &pki.error);
    };
    // Both certificates come from the same CA, so a client that trusts it can refuse "elsewhere"
    // only because of the host name.
    if (!server(QStringLiteral("server"), "IP:127.0.0.1,DNS:localhost") ||
        !server(QStringLiteral("elsewhere"), "DNS:elsewhere.example"))
        return pki;
    pki.caFile = QDir(d).filePath(QStringLiteral("ca.pem"));
    pki.otherCaFile = QDir(d).filePath(QStringLiteral("other.pem"));
    pki.certFile = QDir(d).filePath(QStringLiteral("server.pem"));
    pki.keyFile = QDir(d).filePath(QStringLiteral("server.key"));
    pki.otherNameCertFile = QDir(d).filePath(QStringLiteral("elsewhere.pem"));
    pki.otherNameKeyFile = QDir(d).filePath(QStringLiteral("elsewhere.key"));
    pki.ok = true;
    return pki;
}

}  // namespace

const TestPki& testPki()
{
    // Runs makePki once and keeps the result, a failure included: openssl is not tried again in
    // this process.
    static const TestPki pki = makePki();
    return pki;
}

HttpsTestServer::HttpsTestServer(Mode mode)
{
    const TestPki& pki = testPki();
    if (!pki.ok) {
        m_error = pki.error;
        return;
    }
    const QString script = m_dir.filePath(QStringLiteral("server.py"));
    if (!writeFile(script, ServerScript)) {
        m_error = QStringLiteral("cannot write the server script");
        return;
    }
    // OtherName runs the script in its "https" mode and differs only in the certificate and key
    // passed. Silent gets the normal pair too, which keeps the argument count at four, but that
    // branch of the script does not load it.
    m_port = startServerScript(m_process, QStringLiteral("python3"),
                               {QStringLiteral("-u"), script, m_dir.path(),
                                mode == Mode::Silent ? QStringLiteral("silent") : QStringLiteral("https"),
                                mode == Mode::OtherName ? pki.otherNameCertFile : pki.certFile,
                                mode == Mode::OtherName ? pki.otherNameKeyFile : pki.keyFile},
                               QStringLiteral("the server"), m_error);
}

HttpsTestServer::~HttpsTestServer()
{
    // Runs before the members are destroyed, so the script has been stopped by the time its folder
    // is removed.
    stopServerScript(m_process);
}

quint16 startServerScript(QProcess& process, const QString& python, const QStringList& arguments, const QString& what,
                          QString& error)
{
    // Keeps error output apart from the port line and lets it be quoted when no port arrives.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(python, arguments);
    if (!process.waitForStarted(30000)) {
        error = QStringLiteral("python3 did not start: ") + process.errorString();
        return 0;
    }
    QByteArray line;
    // Output can arrive in pieces, for example "54" and then "321\n", so it is collected until a
    // newline is seen. The 30 seconds count anew for each piece. The wait also fails when the
    // script exits early, and then its error output says why.
    while (!line.contains('\n')) {
        if (!process.waitForReadyRead(30000)) {
            error = what + QStringLiteral(" did not report its port: ") +
                    QString::fromUtf8(process.readAllStandardError());
            return 0;
        }
        line += process.readAllStandardOutput();
    }
    // "54321\n" gives 54321, and text that is not a number gives 0. Anything read after the first
    // line would spoil the number as well, so a script should print nothing more straight after
    // its port.
    const auto port = static_cast<quint16>(line.trimmed().toUInt());
    if (port == 0)
        error = what + QStringLiteral(" reported no port: ") + QString::fromUtf8(line);
    return port;
}

void stopServerScript(QProcess& process)
{
    // The script loops for ever, so it has to be killed. Waiting afterwards lets the process end
    // before the caller goes on. A process that never started or has already ended is left alone.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

QString HttpsTestServer::host() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

void HttpsTestServer::setReply(const QByteArray& body, int status)
{
    // The script reads both files anew for each request, so a change needs no restart. They are
    // replaced one after the other, so set the reply before sending the request it is meant for.
    // Until the first call the script answers 200 with an empty body.
    writeFile(m_dir.filePath(QStringLiteral("reply")), body);
    writeFile(m_dir.filePath(QStringLiteral("status")), QByteArray::number(status));
}

QList<ReceivedRequest> HttpsTestServer::requests() const
{
    QList<ReceivedRequest> out;
    QFile f(m_dir.filePath(QStringLiteral("requests.log")));
    // The log does not exist before the first request, so that case gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Skips the empty piece after the last newline. Empty fields still count: a GET of "/"
        // with no type or body is logged as "R0VU Lw==" and two spaces, which splits into four
        // parts, the last two empty.
        if (parts.size() != 4)
            continue;
        out.push_back({QString::fromUtf8(QByteArray::fromBase64(parts[0])),
                       QString::fromUtf8(QByteArray::fromBase64(parts[1])),
                       QString::fromUtf8(QByteArray::fromBase64(parts[2])), QByteArray::fromBase64(parts[3])});
    }
    return out;
}
