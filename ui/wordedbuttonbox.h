#pragma once

#include <QDialogButtonBox>

#include <functional>

// A dialog's button box whose standard buttons say what they do, in the
// program's own words ("読み込む" rather than "OK"). Qt words its standard
// buttons again on every switch of language, after the dialog has set its
// texts: this box gives them the program's words again once Qt is done.
class WordedButtonBox : public QDialogButtonBox
{
public:
    WordedButtonBox(StandardButtons buttons, QWidget *parent);

    // Sets the words now and after each switch of language.
    void setWording(std::function<void()> wording);

protected:
    bool event(QEvent *event) override;

private:
    std::function<void()> m_wording;
};
