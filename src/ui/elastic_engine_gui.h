#pragma once

#include "ui/elastic_window_control.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

class QObject;
class QWidget;

// A failure inside the recording or a resize pass, with its kind.
class ElasticFailure : public std::runtime_error {
public:
    enum Kind { IllegalCast, KeyNotFound, NilObject, OutOfBounds, OutOfMemory, StackOverflow, TypeMismatch,
                UnsupportedFormat, End, InvalidParent, Runtime };
    ElasticFailure(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The recording and rescaling shared by ElasticWindow and ElasticContainerControl: one record
// per entry of the owner's control list, taken when it opens; every pass computes each control's
// rectangle and text size from its record and the owner's current size.
class ElasticEngine {
public:
    explicit ElasticEngine(QWidget* owner);

    // ---- state ----
    QVector<ElasticWindowControl> m_aControls;
    // The owner's control list as it was recorded: entry i belongs to record i.
    QVector<QPointer<QObject>> m_controlList;
    bool m_bResizeFonts = true;
    bool m_bVisible = false;
    std::optional<QHash<QString, bool>> m_dictIgnore;
    qint64 m_iInitialHeight = 0;
    qint64 m_iInitialLeft = 0;
    qint64 m_iInitialTop = 0;
    qint64 m_iInitialWidth = 0;
    qint64 m_Mode = 0;
    qint64 rs_WindowHeight = 0;
    qint64 rs_WindowWidth = 0;

    // The owner's IsBeingIgnored (its virtual slot).
    std::function<bool(const QString&)> isBeingIgnored;

    // ---- operations ----
    void InitWin();
    void GrabAllWindowControls();
    // Records one rectangular control; false (after the error report) when it could not be.
    bool AddControl(QObject* control);
    void AddBlankControl();
    void RemoveAllControls();
    void ResizeWindow(bool force);
    void ResetSize();
    void ResizeFonts(bool value, bool apply);
    void ResizeMode(qint64 mode);
    void Ignore(const QString& name, bool value);
    bool IsBeingIgnored(const QString& name) const;

    // Shows the elastic-window error report for a caught failure.
    static void ResizeHandleError(std::exception_ptr error);
    // The kind text of a failure.
    static QString failureKind(std::exception_ptr error);

    // The control list of an owner: its controls in depth-first order through plain containers,
    // group boxes and tab pages; named objects without a rectangle (timers) as entries too.
    static QList<QObject*> controlList(QWidget* owner);
    // The kind code of a control.
    static qint64 kindOf(QObject* control);
    // The text size a control is recorded with: its own point size, 0 when it uses the system's.
    static qint64 recordedTextSize(QWidget* control);
    // The geometry a control reports (left, top, width, height), relative to its parent.
    static QRect controlRect(QWidget* control);

private:
    QWidget* m_owner;
    // Runs an operation and reports its failure; true when it completed.
    template <typename F>
    bool guarded(F&& f);
};
