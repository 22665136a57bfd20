#pragma once

#include <QWidget>

class AppBar;
class QLabel;
class QPushButton;

// The title of an editing page in its app bar, with the page's two text actions at the right:
// "삭제" in red and "저장" in bold.
class EditorTitleBrick : public QWidget
{
    Q_OBJECT
public:
    explicit EditorTitleBrick(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

    // The app bar of an editing page: the back button (it leaves the page) and this title. The page
    // connects the two actions.
    AppBar *makeAppBar(QWidget *page);

Q_SIGNALS:
    void deleteClicked();
    void saveClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void recolor();

    QLabel *m_title;
    QPushButton *m_delete;
    QPushButton *m_save;
};
