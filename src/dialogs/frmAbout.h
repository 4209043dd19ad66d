// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class TSelfContainedBrowser;

// The news fetch of the About box: started when made, in the background. The
// program makes it at start-up and the box only when it is first opened, so
// the news is usually there by then.
//
// The news comes from the network and is treated as untrusted: at most
// MaxNewsBytes are read (a longer answer is dropped and the "Can't get news"
// text shown), and no error of the fetch leaves it.
class TNewsRequest : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxNewsBytes = 64 * 1024;

    // An empty url fetches nothing: the text then says that fetching is off.
    explicit TNewsRequest(const QUrl &url, QObject *parent = nullptr);
    ~TNewsRequest() override;

    // The text for the box's news panel: "Requesting news..." until the fetch
    // ends, then the news or why there is none.
    QString Text() const { return FText; }
    bool IsFinished() const { return FFinished; }
    QNetworkAccessManager *Manager() const { return FManager; }

    static QString DoneText(const QByteArray &body);
    static QString FailedText(const QString &message);

signals:
    void Finished();

private:
    void ReadSome();
    void Done();
    void Finish(const QString &text);

    QNetworkAccessManager *FManager = nullptr;
    QByteArray FBody;
    QNetworkReply *FReply = nullptr;
    QString FText;
    bool FFinished = false;
};

// The About box. Shows the news of a TNewsRequest: its own, started when the
// box is made, or the program's, started at start-up.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // The news page on the maker's web site: the one place that names it.
    static QUrl NewsAddress();
    static const char *const UserAgent; // "JEDI-VCL"
    static const char *const RequestingNews;
    static const char *const NewsFailedPrefix;
    static const char *const NewsTooLarge; // after NewsFailedPrefix
    static const char *const NewsTurnedOff;

    // The settings key "FetchNews": whether start-up fetches the news.
    static bool FetchNewsAtStartup();
    static void SetFetchNewsAtStartup(bool fetch);

    explicit TfrmAbout(const QUrl &newsUrl = NewsAddress(), QWidget *parent = nullptr);
    TfrmAbout(TNewsRequest *news, QWidget *parent);

    // Run when the "Release Notes" link is clicked (the main form's action).
    std::function<void()> OnReleaseNotes;

    QLabel *Image1 = nullptr;
    QLabel *JvHTLabel1 = nullptr;
    // The news as a page that loads nothing from outside; a link in it opens
    // in the browser only when clicked (web addresses only).
    TSelfContainedBrowser *htNews = nullptr;
    QLabel *JvHTLabel2 = nullptr;
    QLabel *JvHTLabel3 = nullptr;
    QPushButton *btnOK = nullptr;
    QNetworkAccessManager *httpGrabber = nullptr;

    void httpGrabberDoneStream(const QByteArray &body);
    void httpGrabberError(const QString &message);
    void JvHTLabel3HyperLinkClick(const QString &link);
    void htNewsLinkClick(const QUrl &url);
    // The HTML the news panel shows.
    QString NewsText() const { return FNewsText; }

signals:
    // The news fetch has ended, one way or the other.
    void NewsFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateWidgets();
    void SetNewsText(const QString &html);
    TNewsRequest *FNews = nullptr;
    QString FNewsText;
};
