#pragma once

#include "app/app.h"
#include "app/app_shell.h"
#include "mail/outgoing_email.h"
#include "mail/upload_curl.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

// A transfer of one e-mail with the debug log "email.log" beside the program and the station's CA
// file. The main window's upload bar follows it: the reports come from the transfer's thread, so
// they are passed to the user's thread, and dropped once the program is closing.
inline std::shared_ptr<UploadCURL> newMailUpload(const OutgoingEmail& email)
{
    App& a = app();
    auto d = std::make_shared<UploadCURL>(a.paths().programFile(QStringLiteral("email.log")));
    d->SetupEmail(email);
    d->YieldTime = true;
    d->OptionCAInfo = a.station().MailCAFile;
    d->onProgress = [](qint64 maximum, qint64 value) {
        QMetaObject::invokeMethod(
            qApp,
            [maximum, value] {
                if (appExists() && app().shell())
                    app().shell()->setUploadProgress(maximum, value);
            },
            Qt::QueuedConnection);
    };
    return d;
}
