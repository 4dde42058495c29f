#pragma once

// The dialog prompt of the backup tool's message facade: each question is a
// modal dialog window built at run time (TMsgForm); status texts are small
// frameless windows kept per sender.

#include "programs/backup/kvMsgBox.h"

#include <QDialog>

#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

// One question's window: the kind's icon, the text, an edit or a list, and one
// button per offered answer ("Button0", "Button1" ...). done() gives the index
// of the pressed button; Escape and the close box give the cancel index.
class TMsgForm : public QDialog {
public:
    TMsgForm(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex, TmsgKind kind);
    QLineEdit* Edit() const { return FEdit; }
    QListWidget* List() const { return FList; }
    QLabel* TextLabel() const { return FLabel; }
    void AddEdit(const std::string& value, bool password);
    void AddList(const std::vector<std::string>& items, int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QLabel* FLabel = nullptr;
    QLineEdit* FEdit = nullptr;
    QListWidget* FList = nullptr;
    int FDefaultIndex, FCancelIndex;
    std::string FText;
};

class TGUIMsgBox : public TMsgPrompt {
public:
    TGUIMsgBox();
    ~TGUIMsgBox() override;
    std::string ClassName() const override { return "TGUIMsgBox"; }
    int Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex,
               TmsgKind kind) override;
    int Input(std::string& value, const std::string& prompt, const TmsgSelects& selects, int defaultIndex,
              int cancelIndex, TmsgKind kind) override;
    int Select(int& index, const std::string& text, const std::vector<std::string>& items, const TmsgSelects& selects,
               int defaultIndex, int cancelIndex, TmsgKind kind) override;
    void ShowStatus(const std::string& text, const void* sender) override;
    void HideStatus(const void* sender) override;
    TInfo GetInfo() const override { return {"GUI", "GUI Messages"}; }
    // The sender's status window, or null.
    QWidget* StatusWindow(const void* sender) const;

private:
    std::map<const void*, std::unique_ptr<QWidget>> FStatus;
};
