#include "form1.h"

#include "clocklayout.h"
#include "commondialog.h"
#include "fonts.h"
#include "mmcontrol.h"
#include "minutevalue.h"
#include "notice.h"
#include "screensaverinhibitor.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

// The icon, built in: decoding it from memory needs no image plugin.
#include "tavrin.xpm"

namespace {

const QString HelpFileName = QStringLiteral("Tavrin.HLP");
constexpr double EntryHintPoints = 9.75;
constexpr int EntryHintMargin = 4; // from the window's right edge
const char *const ExitCaption = QT_TRANSLATE_NOOP("Form1", "終了");
const char *const CountdownCaption = QT_TRANSLATE_NOOP("Form1", "カウントダウンで表示");
const char *const WarningCaption = QT_TRANSLATE_NOOP("Form1", "口演時間終了の１分前に予鈴");
const char *const RangeHint = QT_TRANSLATE_NOOP("Form1", "入力できるのは 546 分までです");
const char *const TotalHint = QT_TRANSLATE_NOOP("Form1", "口演時間と討論時間の合計は 546 分までにしてください");
const char *const WarningHint = QT_TRANSLATE_NOOP("Form1", "予鈴の時刻（口演時間 − 予鈴）が -546〜546 分を外れます");

template<typename W>
W *place(W *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Its caption is set by Form1::retranslate().
Label *entryLabel(QWidget *frame, const char *name, double points, int x, int y, int w, int h)
{
    auto *label = new Label(QString(), Label::Sizing::Fixed, frame);
    label->setBackColour(Black);
    label->setForeColour(Yellow);
    place(label, name, x, y, w, h);
    label->setDesignFont(designFont(Face::PGothic, points));
    return label;
}

Label *banner(QWidget *form, const char *name, const QString &caption, BgrColour back, int x, int y)
{
    auto *label = new Label(QString(), Label::Sizing::ToTextOnceSized, form);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(designFont(Face::PGothic, 48));
    label->setBackColour(back);
    label->setCaption(caption);
    label->move(x, y);
    label->hide();
    return label;
}

} // namespace

Form1::Form1(QWidget *parent)
    : Form1(nullptr, parent)
{
}

Form1::Form1(const SteadyClock &clock, QWidget *parent)
    : Form1(&clock, parent)
{
}

Form1::Form1(const SteadyClock *clock, QWidget *parent)
    : QWidget(parent)
    , m_runningTime(clock ? *clock : m_bootTime)
    , m_startDirectory(QDir::currentPath())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(QIcon(QPixmap(tavrin)));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    resize(632, 407);
    createControls();
    retranslate();
    connectHandlers();
    Form_Load();
}

Form1::~Form1() = default;

QString Form1::helpFilePath() const
{
    return m_helpFile;
}

void Form1::createControls()
{
    createEntryRow();
    createButtons();
    createClockAndBanners();
    createOptions();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    MMControl1 = new MMControl(this);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    MMControl2 = new MMControl(this);
    MMControl2->setObjectName(QStringLiteral("MMControl2"));
    MMControl3 = new MMControl(this);
    MMControl3->setObjectName(QStringLiteral("MMControl3"));
    for (MMControl *ch : {MMControl1, MMControl2, MMControl3}) {
        connect(ch, &MMControl::outputUnavailable, this, &Form1::noticeSilentBells);
        connect(ch, &MMControl::audibleChanged, this, &Form1::showBellsAudibility);
    }
    CommonDialog1 = new CommonDialog(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));
    connect(CommonDialog1, &CommonDialog::helpFailed, this,
            [this](const QString &message) { showNotice(QStringLiteral("HelpNotice"), message); });
    m_screenSaver = new ScreenSaverInhibitor(this);
    m_source = new ClockSource(this);
    setFocusOrder();
}

void Form1::createEntryRow()
{
    Frame1 = place(new Frame(this), "Frame1", 4, 9, 299, 72);
    // The frame draws no text of its own; holding the boxes' font, it hands
    // it to them as they are made, so no box lays out its text in the
    // window's default face first, which would load that face for nothing.
    Frame1->setFont(designFont(Face::PGothic, 14.25));
    Text1 = place(new TextBox(Frame1), "Text1", 13, 28, 50, 28);
    Text2 = place(new TextBox(Frame1), "Text2", 117, 28, 48, 28);
    Text4 = place(new TextBox(Frame1), "Text4", 219, 28, 48, 28);
    Label12 = entryLabel(Frame1, "Label12", 14.25, 195, 39, 17, 17);
    Label10 = entryLabel(Frame1, "Label10", 14.25, 93, 39, 17, 17);
    Label8 = entryLabel(Frame1, "Label8", 12, 274, 39, 17, 17);
    Label7 = entryLabel(Frame1, "Label7", 9.75, 224, 7, 36, 17);
    Label5 = entryLabel(Frame1, "Label5", 12, 172, 39, 17, 17);
    Label4 = entryLabel(Frame1, "Label4", 12, 70, 39, 17, 17);
    Label2 = entryLabel(Frame1, "Label2", 9.75, 111, 6, 64, 17);
    Label1 = entryLabel(Frame1, "Label1", 9.75, 11, 6, 62, 17);

    // Not part of the design: where a refused minute value is explained,
    // above the buttons, clear of the clock.
    EntryHint = new Label(QString(), Label::Sizing::ToText, this);
    EntryHint->setObjectName(QStringLiteral("EntryHint"));
    EntryHint->setFont(designFont(Face::PGothic, EntryHintPoints));
    EntryHint->setForeColour(0x004040FF);
    EntryHint->move(315, 9);
    EntryHint->hide();
}

void Form1::createButtons()
{
    const QFont captionFont = designFont(Face::PGothic, 14.25);
    Command1 = place(new Button(Caption::Start, "Caption", this), "Command1", 315, 30, 73, 33);
    Command3 = place(new Button(Caption::Stop, "Caption", this), "Command3", 395, 30, 73, 33);
    Command4 = place(new Button(QString::fromUtf8(ExitCaption), "Form1", this), "Command4", 527, 30, 73, 33);
    Command2 = place(new Button(QStringLiteral("?"), nullptr, this), "Command2", 478, 30, 37, 33);
    for (Button *b : {Command1, Command3, Command4})
        b->setDesignFont(captionFont);
    Command2->setDesignFont(designFont(Face::Arial, 15.75));
    Command1->setFaceColour(ActiveColor);
    Command3->setFaceColour(ActiveColor);
    Command4->setFaceColour(InactiveColor);
    Command2->setFaceColour(ActiveColor);
}

void Form1::createClockAndBanners()
{
    Label15 = banner(this, "Label15", QStringLiteral("時間超過"), Red, 344, 152);
    Label17 = banner(this, "Label17", QStringLiteral("口演時間"), Green, 352, 176);
    Label9 = banner(this, "Label9", QStringLiteral("討論時間"), Yellow, 336, 112);

    Label3 = new Label(QString(), Label::Sizing::ToTextOnceSized, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(designFont(Face::Gothic, 159.75));
    Label3->setForeColour(Green);
    Label3->setCaption(QStringLiteral("00:00"));
    Label3->move(24, 93);
    Label3->hide(); // until the first layout has placed it
}

void Form1::createOptions()
{
    // No font of their own: the captions show in the desktop's default face,
    // with whatever face it falls back to for Japanese, placed by the default
    // face's own line height. Naming the fallback face instead draws other
    // pixels wherever the default face is another one.
    Check2 = place(new CheckBox(QString::fromUtf8(CountdownCaption), "Form1", this), "Check2", 16, 360, 137, 25);
    Check1 = place(new CheckBox(QString::fromUtf8(WarningCaption), "Form1", this), "Check1", 16, 312, 177, 25);
}

void Form1::retranslate()
{
    setWindowTitle(tr("学会タイマー　Tavrin   ver. 1.3"));
    Label12->setCaption(tr("＝"));
    Label10->setCaption(tr("＋"));
    for (Label *minutes : {Label8, Label5, Label4})
        minutes->setCaption(tr("分"));
    Label7->setCaption(tr("合計"));
    Label2->setCaption(tr("討論時間"));
    Label1->setCaption(tr("口演時間"));
    if (m_entryHint)
        showEntryHint(m_entryHint);
    if (BellsSilent)
        showBellsSilentText();
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    retranslate();
    // The buttons keep their design captions, and with them the run state.
    // Their own LanguageChange comes after this one: they change now, so
    // that the views are handed the captions as shown.
    for (Button *b : {Command1, Command3, Command4, Command2})
        b->retranslate();
    publish();
}

void Form1::setFocusOrder()
{
    const QList<QWidget *> order{Command1, Command3, Text1, Text2, Text4, Command4, Command2, Check1, Check2};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    Command1->setFocus();
}

void Form1::connectHandlers()
{
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Text1, &TextBox::clicked, this, &Form1::text1_click);
    connect(Text2, &TextBox::clicked, this, &Form1::text2_click);
    connect(Text1, &TextBox::keyPressed, this, &Form1::Text1_KeyPress);
    connect(Text2, &TextBox::keyPressed, this, &Form1::Text2_KeyPress);
    connect(Check1, &QCheckBox::stateChanged, this, &Form1::Check1_Click);
    connect(Check2, &QCheckBox::stateChanged, this, &Form1::Check2_Click);
    connect(Label15, &Label::clicked, this, &Form1::Label15_Click);
}

// ---- start-up and exit ----

void Form1::Form_Load()
{
    m_loaded = LoadSettings(m_state);
    // The settings never hold durations whose sum leaves the working range.
    m_state.timesum = add16(m_state.time1, m_state.time2).value_or(0);
    Text1->setText(QString::number(m_state.time1));
    Text2->setText(QString::number(m_state.time2));
    if (startupTicksWarning(m_state.time1, m_state.time3))
        Check1->setValue(1);
    Text4->setText(QString::number(m_state.timesum));
    Timer1->start(1000);
    if (m_state.countdown == 1)
        Check2->setValue(1);
    for (int n = 1; n <= 3; ++n) {
        const QString &file = n == 1 ? m_state.file1 : n == 2 ? m_state.file2 : m_state.file3;
        channel(n)->setFileName(file);
        channel(n)->setCommand(QStringLiteral("Open"));
    }
    Label17->setCaption(m_state.message1);
    Label9->setCaption(m_state.message2);
    Label15->setCaption(m_state.message3);
    m_helpFile = m_startDirectory + QDir::separator() + HelpFileName;
    Command1->setFaceColour(ActiveColor);
    Command3->setFaceColour(InactiveColor);
    Command4->setFaceColour(ActiveColor);
    m_state.t = 0;
    DrawTime();

    if (m_loaded.status == LoadResult::Status::Unreadable)
        showNotice(QStringLiteral("SettingsNotice"), unreadableMessage(m_loaded.error));
}

void Form1::Command4_Click()
{
    if (!isReady(Command1->caption()))
        return;
    const bool keepOld = m_loaded.status == LoadResult::Status::Unreadable;
    const SaveResult saved = SaveSettings(m_state, m_loaded.encoding, keepOld);
    const QString path = QDir(m_startDirectory).filePath(SettingsFileName);
    if (saved.backupImpossible) {
        // Only the backup stands in the way: the user may let the old file go.
        // The buttons say what they do, in any language.
        if (m_notice)
            m_notice->close();
        m_notice = openQuestion(
            this, QStringLiteral("BackupQuestion"),
            tr("%1。\n\nバックアップを作らずに保存しますか？\n"
               "［保存する］：読めなかった元の「%2」を新しい設定で置き換えて終了します。"
               "元の内容は戻せません。\n"
               "［保存しない］：何も保存せず、このまま使い続けます。")
                .arg(saved.reason, path),
            tr("保存する"), tr("保存しない"));
        connect(m_notice->button(QMessageBox::Yes), &QAbstractButton::clicked, this, [this] {
            m_loaded.status = LoadResult::Status::Loaded; // the user lets the unreadable file go
            Command4_Click();
        }, Qt::QueuedConnection);
        return;
    }
    if (!saved.ok) {
        // Stay in Ready with the bells open, so Exit can be tried again.
        showNotice(QStringLiteral("SaveNotice"),
                   tr("設定ファイル「%1」を保存できませんでした。\n%2。\n\n%3原因を取り除いてから、"
                      "もう一度［終了］を押してください。")
                       .arg(path, saved.reason,
                            saved.oldFileLeft ? tr("元のファイルはそのまま残っています。")
                                              : tr("設定ファイルは作られていません。")));
        return;
    }
    m_loaded.status = LoadResult::Status::Loaded; // the unreadable file is kept now
    for (int n = 1; n <= 3; ++n)
        channel(n)->setCommand(QStringLiteral("Close"));
    m_screenSaver->release();
    emit programEnded();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void Form1::showNotice(const QString &objectName, const QString &text)
{
    // Never modal: the window and its clock keep working while it is open.
    if (m_notice)
        m_notice->close();
    m_notice = openNotice(this, objectName, text);
}

// The three channels lose their output together: that is told once, and
// never in place of a notice the user has yet to read or answer.
void Form1::noticeSilentBells(const QString &why)
{
    if (std::exchange(m_silentBellsNoticed, true))
        return;
    showNoticeAfterOpenOne(QStringLiteral("BellNotice"),
                           tr("ベルの音を出せません。\n%1\n\n"
                              "時計はこのまま正しく動き続けますが、ベルは鳴りません。")
                               .arg(why));
}

// Not part of the design: a mark under the buttons, above the clock's
// digits, while the bells have no sound server to ring through, gone once
// they have one again. Made when first needed, so that a window whose bells
// sound measures no more text at start-up.
void Form1::showBellsAudibility()
{
    const bool silent = !MMControl1->isAudible() || !MMControl2->isAudible() || !MMControl3->isAudible();
    if (!BellsSilent) {
        if (!silent)
            return;
        BellsSilent = new Label(QString(), Label::Sizing::Fixed, this);
        BellsSilent->setObjectName(QStringLiteral("BellsSilent"));
        BellsSilent->setFont(designFont(Face::PGothic, 9.75));
        showBellsSilentText();
        BellsSilent->setForeColour(0x004040FF);
        BellsSilent->move(315, 67);
    }
    // Above the clock's label, whose empty top reaches up under the buttons;
    // its digits begin below the mark.
    BellsSilent->raise();
    BellsSilent->setVisible(silent);
}

void Form1::showBellsSilentText()
{
    const QString text = tr("ベルが鳴りません：音声サーバーに接続できません");
    const QFontMetrics metrics(BellsSilent->font());
    BellsSilent->resize(metrics.horizontalAdvance(text) + 4, metrics.height() + 2);
    BellsSilent->setCaption(text);
}

void Form1::showNoticeAfterOpenOne(const QString &objectName, const QString &text)
{
    if (!m_notice) {
        showNotice(objectName, text);
        return;
    }
    connect(m_notice, &QObject::destroyed, this,
            [this, objectName, text] { showNoticeAfterOpenOne(objectName, text); }, Qt::QueuedConnection);
}

// ---- the tick and the refresh ----

void Form1::Timer1_Timer()
{
    showCatchUp(timedTick(m_state, m_runningTime));
}

void Form1::DrawTime()
{
    const Refresh r = refresh(m_state);
    const qsizetype clockLength = Label3->text().size();
    showRefresh(r);
    followClockLength(clockLength);
    if (r.bell)
        ring(r.bell);
    publish();
}

void Form1::showCatchUp(const CatchUp &c)
{
    if (c.refreshes.isEmpty())
        return;
    const qsizetype clockLength = Label3->text().size();
    for (const Refresh &r : c.refreshes)
        showRefresh(r);
    followClockLength(clockLength);
    for (const int bell : c.bells)
        ring(bell);
    publish();
}

void Form1::showRefresh(const Refresh &r)
{
    if (r.colour != m_clockColour) {
        m_clockColour = r.colour;
        Label3->setForeColour(r.colour);
    }
    Label3->setCaption(r.text);
    if (r.banners)
        showBanners(*r.banners);
    if (r.overCaption)
        Label15->setCaption(*r.overCaption);
}

// The clock is sized for the number of characters it shows ("99:59", then
// "100:00"), so a text of another length is laid out again, once the first
// layout has placed the clock.
void Form1::followClockLength(qsizetype before)
{
    if (Label3->text().size() != before && !Label3->isHidden())
        Form_Resize();
}

void Form1::ring(int bell)
{
    MMControl *ch = channel(bell);
    ch->setCommand(QStringLiteral("Play"));
    ch->setCommand(QStringLiteral("Prev"));
}

void Form1::publish()
{
    ClockFace face;
    face.text = Label3->text();
    face.colour = m_clockColour;
    face.banners = shownBanners();
    face.talkCaption = Label17->text();
    face.discussionCaption = Label9->text();
    face.overCaption = Label15->text();
    face.run = runStateOf(Command1->caption(), m_state.sw);
    face.caption1 = Command1->text();
    face.caption3 = Command3->text();
    face.face1 = Command1->faceColour();
    face.face3 = Command3->faceColour();
    m_source->publish(face);
}

MMControl *Form1::channel(int n) const
{
    return n == 1 ? MMControl1 : n == 2 ? MMControl2 : MMControl3;
}

BannerVisibility Form1::shownBanners() const
{
    return {!Label17->isHidden(), !Label9->isHidden(), !Label15->isHidden()};
}

void Form1::showBanners(const BannerVisibility &banners)
{
    Label17->setVisible(banners.talk);
    Label9->setVisible(banners.discussion);
    Label15->setVisible(banners.over);
}

// ---- run control ----

RunPanel Form1::runPanel() const
{
    return RunPanel{Command1->caption(), Command3->caption(), Command1->faceColour(),
                    Command3->faceColour(), Command4->faceColour(),
                    shownBanners()};
}

void Form1::applyRunPanel(const RunPanel &panel)
{
    Command1->setCaption(panel.caption1);
    Command3->setCaption(panel.caption3);
    Command1->setFaceColour(panel.face1);
    Command3->setFaceColour(panel.face3);
    Command4->setFaceColour(panel.face4);
    showBanners(panel.banners);
    publish();
}

void Form1::press(RunButton button)
{
    (button == RunButton::StartReset ? Command1 : Command3)->click();
}

void Form1::pressHelp()
{
    Command2->click();
}

void Form1::Command1_Click()
{
    RunPanel panel = runPanel();
    const Int16 swBefore = m_state.sw;
    const Press press = ::Command1_Click(m_state, panel);
    if (press == Press::Ignored)
        return;
    followRunningTime(swBefore);
    // A new run begins with the time-over banner's own text, never with the
    // minutes over of the run before.
    if (press == Press::ActedRedraw)
        Label15->setCaption(m_state.message3);
    applyRunPanel(panel);
    if (press == Press::ActedRedraw)
        DrawTime();
    keepScreenAwakeWhileRunning();
    Form_Resize();
}

void Form1::Command3_Click()
{
    // A Stop right after a stall counts the seconds up to the press, which
    // the late tick would otherwise have drawn.
    showCatchUp(missedBeforeStop(m_state, m_runningTime));
    RunPanel panel = runPanel();
    const Int16 swBefore = m_state.sw;
    if (::Command3_Click(m_state, panel) == Press::Ignored)
        return;
    followRunningTime(swBefore);
    applyRunPanel(panel);
    keepScreenAwakeWhileRunning();
    Form_Resize();
}

void Form1::followRunningTime(Int16 swBefore)
{
    if (swBefore != 1 && m_state.sw == 1)
        m_runningTime.start();
}

// The hall must never see a blank screen mid-talk.
void Form1::keepScreenAwakeWhileRunning()
{
    if (m_state.sw == 1)
        m_screenSaver->inhibit(tr("口演時間を計っています"));
    else
        m_screenSaver->release();
}

// ---- minute entry and options ----

void Form1::text1_click()
{
    Text1->clear();
    TimeCal();
}

void Form1::text2_click()
{
    Text2->clear();
    TimeCal();
}

void Form1::Text1_KeyPress(Int16 &keyAscii)
{
    if (keyAscii == 13)
        TimeCal();
}

void Form1::Text2_KeyPress(Int16 &keyAscii)
{
    if (keyAscii == 13)
        TimeCal();
}

void Form1::TimeCal()
{
    const Checked16 time1 = minuteValue(Text1->text());
    const Checked16 time2 = minuteValue(Text2->text());
    const Checked16 timesum = add16(time1, time2);
    // A value whose boundaries cannot be counted in 16 bits is refused as a
    // whole: no field changes and the clock goes on as before. These are the
    // rules the settings file is loaded by, so what is accepted here loads
    // back at the next start.
    const bool talkBad = !isWorkingMinutes(time1);
    const bool discussionBad = !isWorkingMinutes(time2);
    if (talkBad || discussionBad) {
        refuseEntry(talkBad, discussionBad, RangeHint);
        return;
    }
    if (!isWorkingMinutes(timesum)) {
        refuseEntry(true, true, TotalHint);
        return;
    }
    if (!hasWorkingDurations(*time1, *time2, *time1 <= 1 ? Int16{0} : m_state.time3)) {
        refuseEntry(true, false, WarningHint);
        return;
    }
    acceptEntry();
    m_state.time1 = *time1;
    m_state.time2 = *time2;
    m_state.timesum = *timesum;
    if (m_state.time1 <= 1) {
        m_state.time3 = 0;
        Check1->setValue(0);
    }
    Text4->setText(QString::number(m_state.timesum));
    DrawTime();
}

bool Form1::enterMinutes(int talkMinutes, int discussionMinutes)
{
    Text1->setText(QString::number(talkMinutes));
    Text2->setText(QString::number(discussionMinutes));
    TimeCal();
    return EntryHint->isHidden();
}

void Form1::refuseEntry(bool markTalk, bool markDiscussion, const char *hint)
{
    Text1->setRefused(markTalk);
    Text2->setRefused(markDiscussion);
    showEntryHint(hint);
}

void Form1::showEntryHint(const char *hint)
{
    m_entryHint = hint;
    EntryHint->setCaption(tr(hint));
    fitEntryHint();
    EntryHint->show();
}

// Whole inside the window: a hint longer than the room right of the buttons'
// left edge is drawn smaller, as far as needed.
void Form1::fitEntryHint()
{
    QFont font = designFont(Face::PGothic, EntryHintPoints);
    font.setPointSizeF(fittingPoints(font, EntryHint->text(), width() - EntryHint->x() - EntryHintMargin));
    if (font != EntryHint->font())
        EntryHint->setFont(font);
    EntryHint->resize(EntryHint->sizeHint());
}

void Form1::acceptEntry()
{
    Text1->setRefused(false);
    Text2->setRefused(false);
    EntryHint->hide();
    m_entryHint = nullptr;
}

void Form1::Check1_Click()
{
    m_state.time3 = Check1->value() == 1 ? 1 : 0;
    // With a talk time of -546 minutes the warning second lies outside what
    // the clock can count, and a file saved so would not load again: the
    // tick is taken back, which runs this handler once more.
    if (m_state.time3 == 1 && !hasWorkingDurations(m_state.time1, m_state.time2, 1)) {
        Check1->setValue(0);
        showEntryHint(WarningHint);
    }
}

void Form1::Check2_Click()
{
    m_state.countdown = Check2->value() == 1 ? 1 : 0;
    DrawTime();
}

void Form1::Label15_Click()
{
    Label15->hide();
    publish();
}

// ---- help ----

void Form1::Command2_Click()
{
    Helpon();
}

void Form1::Helpon()
{
    CommonDialog1->setHelpFile(m_helpFile);
    CommonDialog1->setHelpCommand(CommonDialog::HelpContents);
    CommonDialog1->ShowHelp();
}

// ---- layout ----

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Shown maximised or full screen, the window first gets the size it had
    // before, only to be laid out again at the screen's size a moment later,
    // before its first frame. That first layout, with the faces it loads and
    // measures, waits for the window system to handle the show: the resize
    // to the screen's size does it then, or else layOutOnceShown() does, at
    // whatever size the window has.
    if (!isVisible() && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (!m_layoutPutOff) {
            m_layoutPutOff = true;
            layOutOnceShown(2);
        }
        return;
    }
    Form_Resize();
}

// From the event loop, where posted events come before the window system's:
// waits a few rounds for the window to be exposed, then lays out unless a
// resize has done so meanwhile.
void Form1::layOutOnceShown(int roundsLeft)
{
    QMetaObject::invokeMethod(
        this,
        [this, roundsLeft] {
            const QWindow *window = windowHandle();
            if (roundsLeft > 0 && !(window && window->isExposed())) {
                layOutOnceShown(roundsLeft - 1);
                return;
            }
            m_layoutPutOff = false;
            if (size() != m_laidOutSize)
                Form_Resize();
        },
        Qt::QueuedConnection);
}

void Form1::Form_Resize()
{
    m_laidOutSize = size();
    const float H = float(height());
    layOutClock(Label3, {Label17, Label9, Label15}, float(width()), H);
    if (m_entryHint)
        fitEntryHint();
    Check1->move(Check1->x(), qRound(H - 70));
    Check2->move(Check2->x(), qRound(H - 40));
    emit laidOut();
}
