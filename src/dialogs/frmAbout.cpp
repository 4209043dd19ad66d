// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmAbout.h"

#include "Product.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/SelfContainedBrowser.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <utility>

const char *const TfrmAbout::UserAgent = "JEDI-VCL";
const char *const TfrmAbout::RequestingNews = "Requesting news...";
const char *const TfrmAbout::NewsFailedPrefix = "<b>Can't get news from server</b>: ";
const char *const TfrmAbout::NewsTooLarge = "the news is larger than 64 KB.";
const char *const TfrmAbout::NewsTurnedOff =
    "Fetching news at start-up is turned off in the Settings.";

bool TfrmAbout::FetchNewsAtStartup() {
    // Any stored value other than "no", and a missing key, mean the news is fetched.
    return Settings().Value(SettingKeys::FetchNews) != QLatin1String("no");
}

void TfrmAbout::SetFetchNewsAtStartup(bool fetch) {
    // A settings file that never had the key keeps none while news is fetched.
    if (fetch && !Settings().HasKey(SettingKeys::FetchNews))
        return;
    Settings().SetValue(SettingKeys::FetchNews,
                        fetch ? QStringLiteral("yes") : QStringLiteral("no"));
}

QUrl TfrmAbout::NewsAddress() {
    return QUrl(QStringLiteral("http://www.jotwell.example/jotwell-news.html"));
}

namespace {
QLabel *HtmlLabel(const char *name, const QString &html, QWidget *parent) {
    auto *label = new QLabel(html, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    return label;
}
} // namespace

TNewsRequest::TNewsRequest(const QUrl &url, QObject *parent)
    : QObject(parent), FText(QString::fromLatin1(TfrmAbout::RequestingNews)) {
    // The manager is made even when nothing is fetched, so Manager() is never null.
    FManager = new QNetworkAccessManager(this);
    // Here Finished is never emitted, because the text is final before anyone can connect. Readers
    // must take Text() once after making the request, as CreateWidgets does.
    if (url.isEmpty()) {
        FText = QString::fromLatin1(TfrmAbout::NewsTurnedOff);
        FFinished = true;
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(TfrmAbout::UserAgent));
    // Always the server's current page: no cache of ours or on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // The transfer is dropped after 30 seconds without data. It then ends through the finished
    // signal with an error.
    request.setTransferTimeout(30000);
    FReply = FManager->get(request);
    // Qt keeps no more than this between two reads of ours.
    FReply->setReadBufferSize(MaxNewsBytes);
    // Whatever goes wrong here (a reply too large for memory included) ends
    // in the "Can't get news" text; nothing leaves the slot.
    const auto safely = [this](void (TNewsRequest::*step)()) {
        try {
            (this->*step)();
        } catch (const std::exception &e) {
            Finish(FailedText(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            Finish(FailedText(QStringLiteral("unexpected error")));
        }
    };
    // Both connections use this as their context, so neither runs after the request is destroyed.
    connect(FReply, &QNetworkReply::readyRead, this, [safely] { safely(&TNewsRequest::ReadSome); });
    connect(FReply, &QNetworkReply::finished, this, [safely] { safely(&TNewsRequest::Done); });
}

void TNewsRequest::ReadSome() {
    if (!FReply)
        return;
    // This asks for at most one byte past the limit, which is enough to see that the limit was
    // crossed. With 65536 bytes already held, only one more is read; if it comes, the size is
    // 65537 and the fetch fails.
    FBody += FReply->read(MaxNewsBytes + 1 - FBody.size());
    if (FBody.size() > MaxNewsBytes)
        Finish(FailedText(QString::fromLatin1(TfrmAbout::NewsTooLarge)));
}

// On success the rest of the body is read first. ReadSome may then have finished the request as
// too large, which is why FReply is tested again.
void TNewsRequest::Done() {
    if (!FReply)
        return;
    if (FReply->error() != QNetworkReply::NoError) {
        Finish(FailedText(FReply->errorString()));
        return;
    }
    ReadSome();
    if (FReply)
        Finish(DoneText(FBody));
}

void TNewsRequest::Finish(const QString &text) {
    // std::exchange clears FReply first, so this runs only once per reply, and ReadSome and Done
    // return early afterwards. The reply is disconnected before abort, whose finished signal would
    // otherwise enter Done again. deleteLater is used because this may run inside one of the
    // reply's own signals.
    if (QNetworkReply *reply = std::exchange(FReply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    FBody.clear();
    FText = text;
    FFinished = true;
    emit Finished();
}

TNewsRequest::~TNewsRequest() {
    // The reply is aborted without its signals reaching this object while it is being destroyed.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

QString TNewsRequest::DoneText(const QByteArray &body) {
    // Line breaks are dropped from the HTML: "a\r\nb" becomes "a b".
    QString text = QString::fromUtf8(body);
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    return text;
}

QString TNewsRequest::FailedText(const QString &message) {
    return QString::fromLatin1(TfrmAbout::NewsFailedPrefix) + message;
}

TfrmAbout::TfrmAbout(const QUrl &newsUrl, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The box owns this request, so it goes with the box.
    FNews = new TNewsRequest(newsUrl, this);
    CreateWidgets();
}

TfrmAbout::TfrmAbout(TNewsRequest *news, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FNews(news) {
    CreateWidgets();
}

void TfrmAbout::CreateWidgets() {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFont(FormFont());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(JotwellIcon().pixmap(32, 32));
    Image1->setFixedSize(32, 32);

    auto *JvPanel1 = new QFrame(this);
    JvPanel1->setObjectName(QStringLiteral("JvPanel1"));
    JvPanel1->setFrameShape(QFrame::Panel);
    JvPanel1->setFrameShadow(QFrame::Sunken);
    JvPanel1->setBackgroundRole(QPalette::Base);
    JvPanel1->setAutoFillBackground(true);
    JvPanel1->setMinimumSize(257, 249);

    // The product text's links and the library links are for reading only.
    JvHTLabel1 =
        HtmlLabel("JvHTLabel1",
                  QStringLiteral("<b>Jotwell</b><br>"
                                 "<a href=\"http://www.jotwell.example/\">Version %1</a><br>"
                                 "<b>Jotwell is free software.</b><br>"
                                 "<br>"
                                 "Questions and ideas are welcome in the "
                                 "<a href=\"http://www.jotwell.example/forum/\">Jotwell forum</a>.")
                      .arg(QLatin1String(product::Version)),
                  JvPanel1);
    htNews = new TSelfContainedBrowser(JvPanel1);
    htNews->setObjectName(QStringLiteral("htNews"));
    htNews->setFrameShape(QFrame::NoFrame);
    htNews->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *panelLayout = new QVBoxLayout(JvPanel1);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->addWidget(JvHTLabel1);
    panelLayout->addWidget(htNews, 1);

    JvHTLabel2 = HtmlLabel("JvHTLabel2",
                           QStringLiteral("This project uses:<br>"
                                          "<a href=\"https://www.qt.io/\">Qt</a><br>"
                                          "<a href=\"https://www.sqlite.org/\">SQLite</a>"),
                           this);
    auto *Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto *notice1 = new QLabel(QStringLiteral("Copyright \u00a9 the Jotwell developers."), this);
    auto *notice2 = new QLabel(QStringLiteral("Provided as is, without warranty."), this);
    JvHTLabel3 =
        HtmlLabel("JvHTLabel3", QStringLiteral("<a href=\"ReleaseNotes\">Release Notes</a>"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(JvPanel1, 1);
    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(40, 0, 0, 0);
    lower->addWidget(JvHTLabel2);
    lower->addWidget(Bevel1);
    lower->addWidget(notice1);
    lower->addWidget(notice2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(JvHTLabel3, 1, Qt::AlignBottom);
    bottom->addWidget(btnOK, 0, Qt::AlignBottom);
    lower->addLayout(bottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addLayout(lower);
    setMinimumSize(313, 394);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(JvHTLabel3, &QLabel::linkActivated, this, [this](const QString &link) {
        guarded([this, &link] { JvHTLabel3HyperLinkClick(link); });
    });

    connect(htNews, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { guarded([this, &url] { htNewsLinkClick(url); }); });

    // The text already there is shown first; a fetch that ended before the box was made sends no
    // further signal.
    httpGrabber = FNews->Manager();
    SetNewsText(FNews->Text());
    // NewsFinished is emitted even if showing the text threw inside guarded.
    connect(FNews, &TNewsRequest::Finished, this, [this] {
        guarded([this] { SetNewsText(FNews->Text()); });
        emit NewsFinished();
    });
}

void TfrmAbout::showEvent(QShowEvent *event) {
    // This is read before the base class handles the show, to learn whether a caller had already
    // placed the box.
    const bool placedByCaller = testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimized, keep the box where it is.
    if (event->spontaneous() || placedByCaller)
        return;
    // Qt centres a dialog over its owner; the owner is the main form, which is
    // never shown, so that would put the box at the screen's corner. Centre it
    // on the screen the user works on instead.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        return;
    QScreen *screen = nullptr;
    // The box's own window is skipped, so the screen comes from another active window, or else the
    // primary screen.
    if (const QWidget *active = QApplication::activeWindow(); active && active != this)
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry, title bar included, is what gets centred, so the whole window sits in
    // the middle of the available area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
    // As Qt does: not a position the user chose, so the next showing centres again.
    setAttribute(Qt::WA_Moved, false);
}

void TfrmAbout::SetNewsText(const QString &html) {
    // The HTML is kept as well, for NewsText().
    FNewsText = html;
    htNews->setHtml(html);
}

void TfrmAbout::httpGrabberDoneStream(const QByteArray &body) {
    SetNewsText(TNewsRequest::DoneText(body.left(TNewsRequest::MaxNewsBytes)));
}

void TfrmAbout::httpGrabberError(const QString &message) {
    SetNewsText(TNewsRequest::FailedText(message));
}

void TfrmAbout::htNewsLinkClick(const QUrl &url) {
    // The scheme is lowercased, so "HTTPS" links also open. Any other scheme, such as file or
    // mailto, does nothing.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenWithDesktop(url);
}

void TfrmAbout::JvHTLabel3HyperLinkClick(const QString &link) {
    // Only the "ReleaseNotes" link acts, and only when a callback has been set.
    if (link == QStringLiteral("ReleaseNotes") && OnReleaseNotes)
        OnReleaseNotes();
}
