#include "windows/ufShare.h"

#include "core/error.h"
#include "grid/accessibility.h"
#include "grid/grid.h"
#include "share/battlecode.h"
#include "share/battlefile.h"
#include "share/sheetexport.h"
#include "windows/ufBattle.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

namespace {

const QString battleFilter = QStringLiteral("Битва Orvane (*.orvane)");

/// The one battle file among what is dragged, or empty: a single local file named *.orvane.
QString droppedBattleFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    const QString path = mime->urls().front().toLocalFile();
    return path.endsWith(QStringLiteral(".orvane"), Qt::CaseInsensitive) ? path : QString();
}

void writeWhole(const QString &path, const QByteArray &data)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw Error(
            QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
}

struct ExportKind
{
    ShareActions::Export kind;
    const char16_t *caption;
    const char16_t *filter;
    const char16_t *suffix;
};

constexpr ExportKind exportKinds[] = {
    {ShareActions::Export::Tsv, u"Лист: таблица для электронных таблиц (TSV)", u"Текст с табуляциями (*.tsv)", u"tsv"},
    {ShareActions::Export::Text, u"Лист: текстовая таблица для чата", u"Текст (*.txt)", u"txt"},
    {ShareActions::Export::Markdown, u"Лист: Markdown", u"Markdown (*.md)", u"md"},
    {ShareActions::Export::SheetImage, u"Лист: картинка PNG", u"Картинка PNG (*.png)", u"png"},
    {ShareActions::Export::ChartImage, u"График планировщика: картинка PNG", u"Картинка PNG (*.png)", u"png"},
};

const ExportKind &kindOf(ShareActions::Export kind)
{
    for (const ExportKind &k : exportKinds) {
        if (k.kind == kind)
            return k;
    }
    return exportKinds[0];
}

/// A chosen file name with the extension added when the user typed none.
QString withSuffix(const QString &path, const QString &suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

} // namespace

ShareActions::ShareActions(TfBattle *battleWindow) : QObject(battleWindow), m_battle(battleWindow)
{
    // Ctrl+V on the bottom panel; in the post's text box the key pastes text as it always does, for the box takes
    // its standard keys first.
    auto *paste = new QShortcut(QKeySequence::Paste, battleWindow->pnlBot);
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, [this] { pasteFromClipboard(); });
    // A battle file dropped anywhere on the calculator opens. Qt hands a drag to the innermost widget under the
    // pointer that takes drops (the grid's viewport, the post's text box) or else to the client area; the filter on
    // the application sees it whichever that is, and takes only a battle file.
    battleWindow->client()->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

SavedBattle ShareActions::currentBattle() const
{
    SavedBattle b = captureBattle(m_battle->battle);
    const PlannerLink &link = m_battle->plannerLink;
    const std::optional<PlanRequest> shown = link.question ? link.question() : std::nullopt;
    b.question = shown ? shown : m_question;
    return b;
}

void ShareActions::load(const SavedBattle &battle)
{
    // The sheet as it was before the load is one Ctrl+Z away in the calculator.
    m_battle->battle.recordStep([&] { loadBattle(battle, m_battle->battle); });
    m_question = battle.question;
    if (battle.question && m_battle->plannerLink.setQuestion)
        m_battle->plannerLink.setQuestion(*battle.question);
}

bool ShareActions::loadCode(const QString &text)
{
    return guarded([&] { load(decodeBattle(text.toUtf8())); });
}

bool ShareActions::openFile(const QString &path)
{
    return guarded([&] { load(decodeBattle(readBattleFile(path))); });
}

bool ShareActions::saveFile(const QString &path)
{
    return guarded([&] { writeBattleFile(path, currentBattle()); });
}

bool ShareActions::pasteFromClipboard()
{
    return loadCode(QGuiApplication::clipboard()->text());
}

QString ShareActions::exportText(Export kind) const
{
    const MemTable &sheet = m_battle->battle.mdMain;
    switch (kind) {
    case Export::Tsv:
        return sheetTsv(sheet);
    case Export::Text:
        return sheetTextTable(sheet);
    case Export::Markdown:
        return sheetMarkdown(sheet);
    case Export::SheetImage:
    case Export::ChartImage:
        break;
    }
    return {};
}

QImage ShareActions::exportImage(Export kind) const
{
    if (kind == Export::SheetImage)
        return m_battle->Grid->grab().toImage();
    if (kind == Export::ChartImage && m_battle->plannerLink.chartImage)
        return m_battle->plannerLink.chartImage();
    return {};
}

bool ShareActions::hasChart() const
{
    return bool(m_battle->plannerLink.chartImage);
}

void ShareActions::copyExport(Export kind)
{
    guarded([&] {
        if (kind == Export::SheetImage || kind == Export::ChartImage) {
            const QImage image = exportImage(kind);
            if (image.isNull())
                throw Error(QStringLiteral("Графика планировщика нет: откройте планировщик и подберите армию"));
            QGuiApplication::clipboard()->setImage(image);
        } else {
            QGuiApplication::clipboard()->setText(exportText(kind));
        }
    });
}

bool ShareActions::saveExport(Export kind, const QString &path)
{
    return guarded([&] {
        if (kind == Export::SheetImage || kind == Export::ChartImage) {
            const QImage image = exportImage(kind);
            if (image.isNull())
                throw Error(QStringLiteral("Графика планировщика нет: откройте планировщик и подберите армию"));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            writeWhole(path, png);
        } else {
            writeWhole(path, exportText(kind).toUtf8());
        }
    });
}

void ShareActions::showDialog()
{
    if (!m_dialog)
        m_dialog = new TfShare(this, m_battle);
    m_dialog->btCopyCode->setFocus(); // the window opens on what it is mostly opened for
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

bool ShareActions::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_battle && !m_battle->isAncestorOf(widget)))
        return false;
    if (type == QEvent::DragLeave) {
        m_draggedFile.clear();
        return false;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    if (type != QEvent::Drop) {
        const QString path = droppedBattleFile(drop->mimeData());
        if (type == QEvent::DragEnter || !path.isEmpty())
            m_draggedFile = path; // a new drag forgets the last one's file
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        return true;
    }
    // The file is the one the drag brought over the window: on X11, asking the source for its data again at the drop
    // can wait on it for seconds and come back empty.
    const QString path = m_draggedFile.isEmpty() ? droppedBattleFile(drop->mimeData()) : m_draggedFile;
    m_draggedFile.clear();
    if (path.isEmpty())
        return false;
    drop->acceptProposedAction();
    openFile(path);
    return true;
}

TfShare::TfShare(ShareActions *actions, QWidget *parent)
    : QDialog(parent), btCopyCode(new QPushButton(QStringLiteral("Копировать код"), this)), edCode(new QLineEdit(this)),
      edPaste(new QLineEdit(this)), btPasteCode(new QPushButton(QStringLiteral("Вставить код"), this)),
      btSave(new QPushButton(QStringLiteral("Сохранить…"), this)),
      btOpen(new QPushButton(QStringLiteral("Открыть…"), this)), cbExport(new QComboBox(this)),
      btExportCopy(new QPushButton(QStringLiteral("Копировать"), this)),
      btExportSave(new QPushButton(QStringLiteral("Сохранить в файл…"), this)), m_actions(actions)
{
    setObjectName(QStringLiteral("fShare"));
    setWindowTitle(QStringLiteral("Поделиться битвой"));
    edCode->setReadOnly(true);
    edCode->setPlaceholderText(QStringLiteral("Код появится здесь и в буфере обмена"));
    edPaste->setPlaceholderText(QStringLiteral("Вставьте сюда код битвы"));
    nameControl(edCode, QStringLiteral("Код битвы"));
    nameControl(edPaste, QStringLiteral("Код битвы для вставки"));
    nameControl(cbExport, QStringLiteral("Что экспортировать"));
    for (const ExportKind &k : exportKinds) {
        // The chart is there only when the planner's window offers its image.
        if (k.kind == ShareActions::Export::ChartImage && !actions->hasChart())
            continue;
        cbExport->addItem(QString::fromUtf16(k.caption), QVariant::fromValue(int(k.kind)));
    }

    auto *code = new QGroupBox(QStringLiteral("Код битвы — одна строка для чата, форума или ссылки"), this);
    auto *codeLayout = new QGridLayout(code);
    codeLayout->addWidget(btCopyCode, 0, 0);
    codeLayout->addWidget(edCode, 0, 1);
    codeLayout->addWidget(btPasteCode, 1, 0);
    codeLayout->addWidget(edPaste, 1, 1);
    auto *file = new QGroupBox(QStringLiteral("Файл битвы (.orvane)"), this);
    auto *fileLayout = new QHBoxLayout(file);
    fileLayout->addWidget(btSave);
    fileLayout->addWidget(btOpen);
    fileLayout->addStretch(1);
    auto *exports = new QGroupBox(QStringLiteral("Экспорт"), this);
    auto *exportLayout = new QHBoxLayout(exports);
    exportLayout->addWidget(cbExport, 1);
    exportLayout->addWidget(btExportCopy);
    exportLayout->addWidget(btExportSave);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setIcon({});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(file);
    layout->addWidget(exports);
    layout->addWidget(buttons);
    resize(620, sizeHint().height());

    // Enter presses the focused button (each is an auto-default one) and, in the paste field, "Вставить код"; no
    // button is the default of the whole window, so Enter never closes it by surprise. It opens on "Копировать код".
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    // The keyboard walks the window as it reads: each button before the field beside it, row by row.
    QWidget *const order[] = {btCopyCode, edCode,   btPasteCode,  edPaste,      btSave,
                              btOpen,     cbExport, btExportCopy, btExportSave, close};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    close->setDefault(false);
    for (QPushButton *b : {btCopyCode, btPasteCode, btSave, btOpen, btExportCopy, btExportSave, close})
        b->setAutoDefault(true);
    edPaste->installEventFilter(this);
    connect(btCopyCode, &QPushButton::clicked, this, &TfShare::btCopyCodeClick);
    connect(btPasteCode, &QPushButton::clicked, this, &TfShare::btPasteCodeClick);
    connect(btSave, &QPushButton::clicked, this, &TfShare::btSaveClick);
    connect(btOpen, &QPushButton::clicked, this, &TfShare::btOpenClick);
    connect(btExportCopy, &QPushButton::clicked, this, &TfShare::btExportCopyClick);
    connect(btExportSave, &QPushButton::clicked, this, &TfShare::btExportSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfShare::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edPaste && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        btPasteCode->setDefault(event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

void TfShare::btCopyCodeClick()
{
    guarded([this] {
        const QString code = encodeBattleCode(m_actions->currentBattle());
        edCode->setText(code);
        edCode->selectAll();
        QGuiApplication::clipboard()->setText(code);
    });
}

void TfShare::btPasteCodeClick()
{
    // An empty field takes the clipboard, so one click does what Ctrl+V on the calculator does.
    const QString text = edPaste->text().trimmed().isEmpty() ? QGuiApplication::clipboard()->text() : edPaste->text();
    m_actions->loadCode(text);
}

void TfShare::btSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить битву"), {}, battleFilter);
    if (!path.isEmpty())
        m_actions->saveFile(withSuffix(path, QString::fromLatin1(battleFileExtension)));
}

void TfShare::btOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть битву"), {}, battleFilter);
    if (!path.isEmpty())
        m_actions->openFile(path);
}

ShareActions::Export TfShare::chosenExport() const
{
    return ShareActions::Export(cbExport->currentData().toInt());
}

void TfShare::btExportCopyClick()
{
    m_actions->copyExport(chosenExport());
}

void TfShare::btExportSaveClick()
{
    const ExportKind &k = kindOf(chosenExport());
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт"), {}, QString::fromUtf16(k.filter));
    if (!path.isEmpty())
        m_actions->saveExport(k.kind, withSuffix(path, QString::fromUtf16(k.suffix)));
}

} // namespace orvane
