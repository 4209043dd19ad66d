// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's view under the desktop's colour scheme: its page is made for
// light colours, and stays readable when the desktop's scheme is dark. Titles
// are text: shown as they are, a click gives their exact reference, and
// nothing they name is loaded.
#include "browse/NamespaceVisualizer.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x80, 0xb0, 0xff));
    return dark;
}

// Brightness apart, on the 0..255 scale of qGray.
int Contrast(const QColor &a, const QColor &b) {
    return qAbs(qGray(a.rgb()) - qGray(b.rgb()));
}

} // namespace

class TestNamespaceVisualizer : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QPalette()); }

    void titlesAreText() {
        const QStringList titles = {"<b>x</b>", "&amp;", "<img src=file:///etc/hostname>", "a\"b",
                                    "&"};
        TNamespaceVisualizer view;
        view.SetModelSource([&titles](TNamespaceModel &model) {
            model.AddTopics(QStringLiteral("Work"), titles);
            model.AddTopics(QStringLiteral("<i>ns&amp;"), {QStringLiteral("t")});
        });
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList clicked;
        connect(&view, &TNamespaceVisualizer::HotSpotClick, &view,
                [&clicked](const QString &href) { clicked.append(href); });
        const QString text = view.document()->toPlainText();
        QVERIFY2(text.contains("<i>ns&amp;"), qPrintable(text));
        for (const QString &title : titles) {
            // A link's line: the mark, a blank, the title and the line break.
            const QString line = QString(QChar(0xBB)) + ' ' + title + QChar(QChar::LineSeparator);
            QTextCursor c = view.document()->find(line, 0, QTextDocument::FindCaseSensitively);
            QVERIFY2(!c.isNull(), qPrintable("not shown literally: " + title));
            c.setPosition(c.selectionStart() + 3);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(c).center());
            QVERIFY(!clicked.isEmpty());
            QCOMPARE(clicked.last(), "Work:" + title);
        }
        // The view's document reads no file, whatever the page names.
        for (const QVariant &res :
             {view.document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")),
              view.loadResource(QTextDocument::HtmlResource, QUrl("file:///etc/hostname"))})
            QVERIFY(!res.isValid() ||
                    (res.typeId() == QMetaType::QByteArray && res.toByteArray().isEmpty()));
    }

    // The names and links stand out from the page's grey boxes and its
    // background whether the dark scheme was there before the view was made
    // or came while it was shown; the page itself stays as it was.
    void readableOnADarkScheme_data() {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("dark before the view") << true;
        QTest::newRow("dark while shown") << false;
    }
    void readableOnADarkScheme() {
        QFETCH(bool, darkFirst);
        if (darkFirst)
            QApplication::setPalette(DarkPalette());
        TNamespaceVisualizer view;
        view.SetModelSource([](TNamespaceModel &model) {
            model.AddTopics(QStringLiteral("Default"), {QStringLiteral("Home")});
            model.AddTopics(QStringLiteral("Work"), {QStringLiteral("Ideas")});
        });
        view.resize(400, 300);
        const QString page = view.PageHtml();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (!darkFirst) {
            QApplication::setPalette(DarkPalette());
            QCoreApplication::processEvents();
        }
        QCOMPARE(view.PageHtml(), page);

        const QColor boxGrey(0xDD, 0xDD, 0xDD); // the page's boxes
        const QPalette &shown = view.viewport()->palette();
        QVERIFY(qGray(shown.color(QPalette::Base).rgb()) > 200);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::Link}) {
            const QColor c = shown.color(role);
            QVERIFY2(Contrast(c, boxGrey) > 100 && Contrast(c, shown.color(QPalette::Base)) > 100,
                     qPrintable(QStringLiteral("role %1 is %2").arg(int(role)).arg(c.name())));
        }

        // Drawn: a light page (below the boxes) with dark writing on it.
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(qGray(image.pixel(image.width() - 2, image.height() - 2)) > 200);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    }
};

QTEST_MAIN(TestNamespaceVisualizer)
#include "tst_NamespaceVisualizer.moc"
