#pragma once

#include "mail/outgoing_email.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One transfer over one libcurl easy handle: the e-mail set-up, the options the senders use and
// Perform, which runs the whole transfer and returns 0 or libcurl's error code (67: the server
// refused the login). Mail always goes out over TLS with the server's certificate and host name
// verified, and every transfer has a connect time-out and gives up when the line stalls.
class CurlTransfer {
public:
    CurlTransfer();
    virtual ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Prepares the transfer from the message: server, login, TLS, envelope and the composed
    // message as the data to upload. False when the message cannot be sent as it stands; Perform
    // then fails without touching the network.
    bool SetupEmail(const OutgoingEmail& email);

    bool YieldTime = false;           // the transfer runs off the user's thread anyway
    bool OptionVerbose = false;       // debug texts go to Event_DebugMessage
    bool CollectOutputData = false;   // keep what the server sent
    bool CollectDebugData = false;    // keep the debug texts (credentials masked)
    qint64 OptionConnectionTimeout = 0;  // seconds; 0 = the program's default (30)
    qint64 OptionSSLVersion = 0;         // 0 = the library's default, never below TLS 1.2
    QString OptionCAInfo;             // PEM file of trusted CA certificates; empty = the system's

    // Runs the transfer to its end: 0 when the mail was handed over, else libcurl's error code.
    int Perform();
    int Lasterror() const { return m_lastError; }
    // Words for the last error, without any secret.
    QString LasterrorText() const { return m_errorText; }
    // What the user reads when a send failed with the code Perform returned: the transfer
    // library's own words for the code, then the code ("Email failed to send: Login denied
    // (error 67).").
    static QString failureMessage(int code);
    QByteArray OutputData() const { return m_output; }
    QString DebugData() const { return m_debug; }

    // Stops a running transfer soon (from any thread).
    void cancel() { m_cancel = true; }

    // Hooks for the libcurl callbacks, called on the thread that runs Perform.
    virtual bool Event_Progress(qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow, double percent);
    virtual void Event_DebugMessage(int kind, const QString& text, qint64 length);
    virtual QByteArray Event_Read(qint64 size);
    virtual bool Event_RestartRead();

    // The SMTP address and whether TLS starts at the first byte, from the server text: "smtps://"
    // and port 465 (also when no port is named) mean TLS from the start, any other port STARTTLS,
    // which is then required.
    static QString smtpAddress(const QString& server);

    // A debug text with the login removed: the AUTH command and every line of the exchange that
    // follows it until the server accepts or refuses are replaced by "[login hidden]".
    QString maskedDebugLine(int kind, const QString& text);

private:
    struct Curl;
    std::unique_ptr<Curl> m_curl;
    QByteArray m_upload;
    qint64 m_uploadPos = 0;
    bool m_setupOk = false;
    int m_setupError = 0;
    bool m_inAuth = false;
    int m_lastError = 0;
    QString m_errorText;
    QByteArray m_output;
    QString m_debug;
    std::atomic<bool> m_cancel{false};

    friend struct CurlCallbacks;
};

// The program's e-mail transfer: a CurlTransfer with the debug log "email.log" (emptied by each
// new object, readable by its owner only, never holding the login or the message), the upload
// progress, and an optional stream as the source of upload data.
class UploadCURL : public CurlTransfer {
public:
    // logPath: the log file beside the program. A log that cannot be opened leaves t unset.
    explicit UploadCURL(const QString& logPath);
    ~UploadCURL() override;

    QIODevice* stream = nullptr;        // source of upload data; no e-mail sender sets it
    std::unique_ptr<QFile> t;           // the open log, or nothing

    // Called with (bytes to upload, bytes uploaded) on each progress report.
    std::function<void(qint64, qint64)> onProgress;
    // Called once per debug text that could not be written to the log.
    std::function<void()> onLogFailure;

    bool Event_Progress(qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow, double percent) override;
    void Event_DebugMessage(int kind, const QString& text, qint64 length) override;
    QByteArray Event_Read(qint64 size) override;
    bool Event_RestartRead() override;
};

// Runs one transfer's Perform off the user's thread and reports its result on the thread that
// owns this object. Destroying the job stops a running transfer and waits for its thread.
class MailJob : public QObject {
    Q_OBJECT
public:
    explicit MailJob(QObject* parent = nullptr);
    ~MailJob() override;

    // Starts the transfer; false (nothing started) while another runs.
    bool start(std::shared_ptr<CurlTransfer> transfer);
    bool running() const { return m_running; }

signals:
    void finished(int result);

private:
    std::thread m_thread;
    std::shared_ptr<CurlTransfer> m_transfer;
    bool m_running = false;
};
