#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

// The About box. Created once at start-up; its creation starts fetching the
// news text in the background, so it is usually there when the box opens.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // The news page on the maker's web site: the one place that names it.
    static QUrl NewsAddress();
    static const char *const UserAgent; // "JEDI-VCL"
    static const char *const RequestingNews;
    static const char *const NewsFailedPrefix;

    explicit TfrmAbout(const QUrl &newsUrl = NewsAddress(), QWidget *parent = nullptr);
    ~TfrmAbout() override;

    // Run when the "Release Notes" link is clicked (the main form's action).
    std::function<void()> OnReleaseNotes;

    QLabel *Image1 = nullptr;
    QLabel *JvHTLabel1 = nullptr;
    QLabel *htNews = nullptr;
    QLabel *JvHTLabel2 = nullptr;
    QLabel *JvHTLabel3 = nullptr;
    QPushButton *btnOK = nullptr;
    QNetworkAccessManager *httpGrabber = nullptr;

    void httpGrabberDoneStream(const QByteArray &body);
    void httpGrabberError(const QString &message);
    void JvHTLabel3HyperLinkClick(const QString &link);

signals:
    // The news fetch has ended, one way or the other.
    void NewsFinished();

private:
    void StartNewsRequest(const QUrl &url);
    QNetworkReply *FReply = nullptr;
};
