// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FirstPaintReport.h"

#include "topic/frmTopic.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Watches every paint until one lands in a topic window, then reports once
// that paint is over and leaves.
class TFirstPaintReport : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || FSeen)
            return false;
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (!widget || !qobject_cast<const TfrmTopic *>(widget->window()))
            return false;
        FSeen = true;
        QTimer::singleShot(0, this, [this] {
            std::fputs("jotwell: first window painted\n", stderr);
            std::fflush(stderr);
            qApp->removeEventFilter(this);
        });
        return false;
    }

private:
    bool FSeen = false;
};

} // namespace

void ReportFirstTopicWindowPaint() {
    if (!qEnvironmentVariableIsSet("JOTWELL_REPORT_FIRST_PAINT"))
        return;
    qApp->installEventFilter(new TFirstPaintReport(qApp));
}
