// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its news fetch against a local HTTP server (done, failed,
// slow) and the release-notes link.
#include "dialogs/frmAbout.h"

#include "Product.h"
#include "store/Settings.h"
#include "ui/Desktop.h"
#include "ui/SelfContainedBrowser.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>

#include <utility>

// A tiny HTTP server on 127.0.0.1: answers every request with the configured
// status and body, and keeps the request it read. While Hold is set, a request
// waits for Release(), so a test can look at the box before the answer comes.
class TNewsServer : public QObject {
    Q_OBJECT
public:
    QByteArray Status = "200 OK";
    QByteArray Body;
    bool Hold = false;
    QByteArray Request;

    TNewsServer() {
        QVERIFY(FServer.listen(QHostAddress::LocalHost));
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = FServer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                Request += socket->readAll();
                if (!HasRequest())
                    return;
                FWaiting = socket;
                if (!Hold)
                    Answer();
            });
        });
    }
    QUrl Url() const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1/jotwell-news.html").arg(FServer.serverPort()));
    }
    bool HasRequest() const { return Request.contains("\r\n\r\n"); }
    void Release() {
        Hold = false;
        if (FWaiting)
            Answer();
    }

private:
    void Answer() {
        QTcpSocket *socket = std::exchange(FWaiting, nullptr);
        socket->write("HTTP/1.0 " + Status + "\r\nContent-Type: text/html\r\n" +
                      "Content-Length: " + QByteArray::number(Body.size()) +
                      "\r\nConnection: close\r\n\r\n" + Body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QPointer<QTcpSocket> FWaiting;
};

class TestFrmAbout : public QObject {
    Q_OBJECT

private slots:
    void address() {
        QCOMPARE(TfrmAbout::NewsAddress().path(), QStringLiteral("/jotwell-news.html"));
        QCOMPARE(TfrmAbout::NewsAddress().scheme(), QStringLiteral("http"));
    }

    // Carriage returns become blanks and line feeds disappear; the request
    // carries our user agent and asks every cache to step aside.
    void newsDone() {
        TNewsServer server;
        server.Body = "<b>Line one</b>\r\nLine two\nend";
        TfrmAbout about(server.Url());
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.NewsText(), QStringLiteral("Requesting news..."));
        QSignalSpy finished(&about, &TfrmAbout::NewsFinished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(about.NewsText(), QStringLiteral("<b>Line one</b> Line twoend"));
        const QByteArray request = server.Request.toLower();
        QVERIFY2(request.startsWith("get /jotwell-news.html http/1."), request.constData());
        QVERIFY(request.contains("\r\nuser-agent: jedi-vcl\r\n"));
        QVERIFY(request.contains("\r\ncache-control: no-cache"));
        QVERIFY(request.contains("\r\npragma: no-cache"));
    }

    void newsFailed_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("not found") << false;
        QTest::newRow("connection refused") << true;
    }
    void newsFailed() {
        QFETCH(bool, refused);
        QUrl url;
        TNewsServer server;
        server.Status = "404 Not Found";
        server.Body = "missing";
        if (refused) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QUrl(
                QStringLiteral("http://127.0.0.1:%1/jotwell-news.html").arg(closed.serverPort()));
        } else {
            url = server.Url();
        }
        TfrmAbout about(url);
        QSignalSpy finished(&about, &TfrmAbout::NewsFinished);
        QVERIFY(finished.wait(5000));
        const QString text = about.NewsText();
        QVERIFY2(text.startsWith("<b>Can't get news from server</b>: "), qPrintable(text));
        QVERIFY(text.size() > QStringLiteral("<b>Can't get news from server</b>: ").size());
    }

    // The news is untrusted: a reply beyond 64 KB is not read to its end, and
    // the "Can't get news" text is shown instead.
    void newsTooLarge() {
        TNewsServer server;
        server.Body = QByteArray(4 << 20, 'x');
        TfrmAbout about(server.Url());
        QSignalSpy finished(&about, &TfrmAbout::NewsFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(
            about.NewsText(),
            QStringLiteral("<b>Can't get news from server</b>: the news is larger than 64 KB."));
        // 64 KB exactly is still news.
        TNewsServer fits;
        fits.Body = QByteArray(TNewsRequest::MaxNewsBytes, 'y');
        TfrmAbout fitting(fits.Url());
        QSignalSpy done(&fitting, &TfrmAbout::NewsFinished);
        QVERIFY(done.wait(10000));
        QCOMPARE(fitting.NewsText(), QString(fits.Body));
    }

    // The news page loads nothing it names, and its links open in the browser
    // only when clicked, and only web addresses.
    void newsLoadsNothingAndLinksWaitForAClick() {
        QList<QUrl> opened;
        OpenUrlHook = [&opened](const QUrl &url) {
            opened.append(url);
            return true;
        };
        const auto unhook = qScopeGuard([] { OpenUrlHook = nullptr; });
        TNewsServer server;
        server.Body = "<img src=\"file:///etc/hostname\"><a href=\"https://example.org/n\">web</a> "
                      "<a href=\"file:///bin/sh\">file</a>";
        TfrmAbout about(server.Url());
        QSignalSpy finished(&about, &TfrmAbout::NewsFinished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(about.NewsText(), QString(server.Body));
        const QVariant picture = about.htNews->document()->resource(QTextDocument::ImageResource,
                                                                    QUrl("file:///etc/hostname"));
        QVERIFY(!picture.isValid() ||
                (picture.typeId() == QMetaType::QByteArray && picture.toByteArray().isEmpty()));
        QVERIFY(opened.isEmpty());
        emit about.htNews->anchorClicked(QUrl("file:///bin/sh"));
        QVERIFY(opened.isEmpty());
        emit about.htNews->anchorClicked(QUrl("https://example.org/n"));
        QCOMPARE(opened, QList<QUrl>({QUrl("https://example.org/n")}));
    }

    // "FetchNews=no" in the settings: nothing is fetched, and the box says so.
    void fetchTurnedOff() {
        ResetSettingsForTests();
        const auto reset = qScopeGuard([] { ResetSettingsForTests(); });
        QVERIFY(TfrmAbout::FetchNewsAtStartup());
        Settings().SetValue("FetchNews", "no");
        QVERIFY(!TfrmAbout::FetchNewsAtStartup());
        TNewsRequest off{QUrl()};
        QVERIFY(off.IsFinished());
        TfrmAbout about(&off, nullptr);
        QCOMPARE(about.NewsText(),
                 QStringLiteral("Fetching news at start-up is turned off in the Settings."));
    }

    // A slow server: the box shows "Requesting news..." while it is open, and
    // the text changes in place when the answer comes.
    void newsSlow() {
        TNewsServer server;
        server.Body = "late news";
        server.Hold = true;
        TfrmAbout about(server.Url());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTRY_VERIFY_WITH_TIMEOUT(server.HasRequest(), 5000);
        QCOMPARE(about.NewsText(), QStringLiteral("Requesting news..."));
        server.Release();
        QTRY_COMPARE_WITH_TIMEOUT(about.NewsText(), QStringLiteral("late news"), 5000);
        QVERIFY(about.isVisible());
    }

    // The program fetches the news from start-up and makes the box when it is
    // first opened: a box made after the answer shows it, one made before
    // follows it.
    void newsFetchedBeforeTheBox() {
        TNewsServer server;
        server.Body = "early\r\nnews";
        server.Hold = true;
        TNewsRequest news(server.Url());
        QTRY_VERIFY_WITH_TIMEOUT(server.HasRequest(), 5000);
        TfrmAbout waiting(&news, nullptr);
        QCOMPARE(waiting.NewsText(), QStringLiteral("Requesting news..."));
        QSignalSpy finished(&news, &TNewsRequest::Finished);
        server.Release();
        QVERIFY(finished.wait(5000));
        QCOMPARE(waiting.NewsText(), QStringLiteral("early news"));
        TfrmAbout later(&news, nullptr);
        QCOMPARE(later.NewsText(), QStringLiteral("early news"));
        QVERIFY(server.Request.toLower().contains("\r\nuser-agent: jedi-vcl\r\n"));
    }

    // The box's owner, the program's main form, is never shown: the box opens
    // in the middle of the screen, each time it opens.
    void centredOnTheScreen() {
        TNewsServer server;
        QWidget mainForm;
        mainForm.setGeometry(0, 0, 200, 150);
        TfrmAbout about(server.Url(), &mainForm);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (int shown = 0; shown < 2; ++shown) {
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            const QPoint off = about.frameGeometry().center() - screen.center();
            QVERIFY2(off.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("box at %1,%2 %3x%4 on a %5x%6 screen")
                                    .arg(about.x())
                                    .arg(about.y())
                                    .arg(about.width())
                                    .arg(about.height())
                                    .arg(screen.width())
                                    .arg(screen.height())));
            about.hide();
        }
    }

    // The box shows the version the build was made as, and the release notes
    // that ship with it begin with that version.
    void version() {
        TNewsServer server;
        TfrmAbout about(server.Url());
        const QString shown =
            QStringLiteral(">Version %1</a>").arg(QLatin1String(product::Version));
        QVERIFY2(about.JvHTLabel1->text().contains(shown), qPrintable(about.JvHTLabel1->text()));
        QFile notes(QStringLiteral(JOTWELL_RELEASE_NOTES));
        QVERIFY(notes.open(QIODevice::ReadOnly));
        const QRegularExpression heading(QStringLiteral("<h2>Version ([^<]*)</h2>"));
        QCOMPARE(heading.match(QString::fromUtf8(notes.readAll())).captured(1),
                 QLatin1String(product::Version));
    }

    void releaseNotesLink() {
        TNewsServer server;
        TfrmAbout about(server.Url());
        int runs = 0;
        about.OnReleaseNotes = [&runs] { ++runs; };
        QCOMPARE(about.JvHTLabel3->text(),
                 QStringLiteral("<a href=\"ReleaseNotes\">Release Notes</a>"));
        emit about.JvHTLabel3->linkActivated("releasenotes");
        QCOMPARE(runs, 0);
        emit about.JvHTLabel3->linkActivated("ReleaseNotes");
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
