#pragma once

#include "configfiles/ConfigFileCheck.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class TDamagedFilePanel;
}

// Shown on a page in place of its list while a file the page is read from is
// damaged: what is wrong with each file and what the user can do about it.
// Restoring a backup and repairing keep a copy of the damaged file first, and
// a repair shows its result before writing it.
class TDamagedFilePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TDamagedFilePanel(QWidget *Owner);
    ~TDamagedFilePanel() override;

    void SetDamagedFiles(const std::vector<TFileCondition> &Damaged);
    const std::vector<TFileCondition> &DamagedFiles() const { return FDamaged; }

    // The actions of the panel's buttons, public so tests can run them.
    void RestoreBackup(const TFileCondition &Condition);
    void Repair(const TFileCondition &Condition);
    void OpenFolder(const TFileCondition &Condition);

signals:
    // A file was restored or repaired: every page reads its files again.
    void FileReplaced();

private:
    void AddFileRow(int Index, const TFileCondition &Condition);
    void ClearRows();

    std::unique_ptr<Ui::TDamagedFilePanel> ui;
    std::vector<TFileCondition> FDamaged;
};
