#pragma once

#include <QPointer>
#include <QWidget>

namespace fennick {

// A layer over the whole window that takes the keyboard and the mouse for as
// long as it is open: the focus moves into it and Tab cycles inside it; keys
// and clicks never reach the window behind (a key the layer's widgets leave
// unused stops at the layer, and the layer covers every pixel); Escape closes
// it. When it closes, the focus goes back to where it was. Subclasses lay out
// their content inside and decide what a click on their own background does.
class ModalLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ModalLayer(QWidget *window);

    // Shows the layer on top and moves the focus into it.
    void open();
    // Hides it, gives the focus back, tells `closed`, and deletes the layer
    // once the signal that closed it has returned. A second call does nothing.
    void close();
    bool isClosing() const { return m_closing; }
    // Whether a layer is open over `window`: the window's own shortcuts
    // then do nothing.
    static bool isOpenOver(const QWidget *window);

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Where the focus goes when the layer opens: by default the first widget
    // in it that takes focus, else the layer itself.
    virtual QWidget *firstFocus() const;
    // Called when the window is resized, after the layer took its new size.
    virtual void placeContent() {}

private:
    void keepFocusInside(QWidget *now);

    QPointer<QWidget> m_focusBefore;
    bool m_closing = false;
};

} // namespace fennick
