#pragma once

#include "share/savedbattle.h"

#include <QDialog>
#include <QObject>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

class TfBattle;
class TfShare;

/// The calculator's share features, free of any one dialog: the battle as a code or a file, loading one (the
/// "Поделиться" window, Ctrl+V on the bottom panel, a battle file dropped onto the calculator), and the exports.
/// Every load goes through loadBattle(), which writes the unit table and the sheet in one step or, refused, not at
/// all; the refusal goes to the error box.
class ShareActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareActions)

public:
    explicit ShareActions(TfBattle *battleWindow);

    /// The battle on screen, with the planner's question if one is set.
    SavedBattle currentBattle() const;
    /// Loads a checked battle and hands its question to the planner.
    void load(const SavedBattle &battle);
    /// Each of these reports a refusal in the error box and changes nothing then; true when the battle loaded.
    bool loadCode(const QString &text);
    bool openFile(const QString &path);
    bool saveFile(const QString &path);
    /// Ctrl+V on the panel: the clipboard's text as a code (or a battle file's JSON).
    bool pasteFromClipboard();

    /// The exports: text for the clipboard or a file, and images.
    enum class Export
    {
        Tsv,
        Text,
        Markdown,
        SheetImage,
        ChartImage
    };
    QString exportText(Export kind) const;
    QImage exportImage(Export kind) const;
    /// Whether the planner's window offers its chart as an image.
    bool hasChart() const;
    void copyExport(Export kind);
    bool saveExport(Export kind, const QString &path);

    /// Opens the share window, making it the first time it is asked for.
    void showDialog();
    TfShare *dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfBattle *m_battle;
    TfShare *m_dialog = nullptr;
    /// The question of the last battle loaded, kept for the next code while no planner window answers for it.
    std::optional<PlanRequest> m_question;
    /// The battle file that the drag under way brought over the calculator.
    QString m_draggedFile;
};

/// The "Поделиться" window: copy the battle as a code, paste one, save and open battle files, and export the sheet.
class TfShare final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfShare)

public:
    TfShare(ShareActions *actions, QWidget *parent);

    QPushButton *btCopyCode;
    QLineEdit *edCode;  ///< the code last copied, to select by hand
    QLineEdit *edPaste; ///< where a code is pasted
    QPushButton *btPasteCode;
    QPushButton *btSave;
    QPushButton *btOpen;
    QComboBox *cbExport;
    QPushButton *btExportCopy;
    QPushButton *btExportSave;

    void btCopyCodeClick();
    void btPasteCodeClick();
    void btSaveClick();
    void btOpenClick();
    void btExportCopyClick();
    void btExportSaveClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShareActions::Export chosenExport() const;

    ShareActions *m_actions;
};

} // namespace orvane
