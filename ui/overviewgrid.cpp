/*
 * Draws the rooms as a grid of tiles and does as little as it can when a clock ticks. A new face
 * goes from the grid to the tile at its index unless that tile shows it already; the tile stores
 * it, sets its labels, refits a font where the text's shape changed and repaints its frame if the
 * attention changed. A resize runs the same way down, from grid to tiles to labels. The grid holds
 * the selection as a room name, not an index, because tiles are reused by position.
 */
#include "overviewgrid.h"

#include "fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int Gap = 8;

QColor qColour(BgrColour c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

QLabel *newLabel(QWidget *parent, const char *name, const QString &face)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QFont(face));
    // Presses on a label go to the tile beneath, whose mousePressEvent() emits clicked.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Whether every digit of the label's face advances alike (the clock's
// fixed-pitch face does; a stand-in face may not).
bool digitsAdvanceAlike(const QLabel *label)
{
    QFont font = label->font();
    // Advances are whole pixels, so a large size brings out small differences between digits that
    // a small one would round away.
    font.setPixelSize(97);
    const QFontMetrics m(font);
    const int zero = m.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d) {
        if (m.horizontalAdvance(QLatin1Char(d)) != zero)
            return false;
    }
    return true;
}

// What decides a text's advance in a face without kerning whose digits
// advance alike: "12:34" and "12:35" need the same font.
QString shapeOf(const QString &text, bool digitsAlike)
{
    if (!digitsAlike)
        return text;
    // "12:34" becomes "00:00", but "9:59" becomes "0:00" and "10:00" becomes "00:00", so a digit
    // more is measured again.
    QString shape = text;
    for (QChar &c : shape) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    }
    return shape;
}

} // namespace

OverviewTile::OverviewTile(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("OverviewTile"));
    setAutoFillBackground(false);
    m_room = newLabel(this, "TileRoom", Face::PGothic);
    m_clock = newLabel(this, "TileClock", Face::Gothic);
    m_talk = newLabel(this, "TileTalk", Face::PGothic);
    m_delay = newLabel(this, "TileDelay", Face::PGothic);
    m_connection = newLabel(this, "TileConnection", Face::PGothic);
    // Top to bottom, as laid out.
    QLabel *const labels[Bands] = {m_room, m_clock, m_talk, m_delay, m_connection};
    // The index ties three places together: show() writes the texts and layOut() takes the height
    // shares in this same order.
    for (int i = 0; i < Bands; ++i)
        m_bands[i].label = labels[i];
    // The clock is in the fixed-pitch face: a running clock keeps its fit.
    m_bands[1].digitsAlike = digitsAdvanceAlike(m_clock);
    applyColours();
}

// Hides QWidget::show(), so a tile is made visible with setVisible(). m_shown is tested as well,
// since a first face may equal the default one and must still be taken.
void OverviewTile::show(const TileFace &face)
{
    if (m_shown && face == m_face)
        return;
    const bool frameChanged = !m_shown || face.attention != m_face.attention;
    m_face = face;
    m_shown = true;
    setProperty("room", face.room);
    setBandText(m_bands[0], face.room);
    setBandText(m_bands[1], face.clock);
    setBandText(m_bands[2], face.talk);
    setBandText(m_bands[3], face.delay);
    setBandText(m_bands[4], face.connection);
    applyColours();
    if (frameChanged)
        update();
}

void OverviewTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Reads m_face, so it runs after the new face is stored. An offline room is grey throughout,
// whatever colour its clock had; a silent one differs only in the connection line.
void OverviewTile::applyColours()
{
    const bool dim = m_face.dimmed();
    const QColor text = dim ? QColor(0x70, 0x70, 0x70) : QColor(Qt::white);
    setTextColour(m_room, text);
    setTextColour(m_talk, text);
    setTextColour(m_delay, dim ? text : QColor(0xFF, 0xD0, 0x60));
    setTextColour(m_clock, dim ? QColor(0x50, 0x50, 0x50) : qColour(m_face.colour));
    QColor connection = text;
    if (m_face.attention == TileFace::Attention::Silent)
        connection = QColor(0xC0, 0xC0, 0xC0);
    setTextColour(m_connection, connection);
}

void OverviewTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layOut();
}

// A new text is measured only when its shape differs from the one its
// label's font was fitted to; the labels are placed only on a resize.
void OverviewTile::setBandText(Band &band, const QString &text)
{
    if (band.label->text() == text)
        return;
    band.label->setText(text);
    fit(band);
}

// Bands from the top: the room, the clock (the largest), the talk, the
// delay and the connection, inside the frame.
void OverviewTile::layOut()
{
    // The same measure as the thick frame in paintEvent(), which keeps the labels clear of it: a
    // tile 200 high leaves 5 above and below and 10 at the sides.
    const int border = std::max(3, height() / 40);
    const QRect inner = rect().adjusted(2 * border, border, -2 * border, -border);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    static constexpr double Shares[Bands] = {0.17, 0.40, 0.15, 0.14, 0.14};
    double top = inner.top();
    for (int i = 0; i < Bands; ++i) {
        // The shares add up to 1. Tops are rounded to the nearest pixel and heights down, so a
        // band never reaches into the next.
        const double h = inner.height() * Shares[i];
        m_bands[i].label->setGeometry(inner.left(), int(std::round(top)), inner.width(), int(std::floor(h)));
        top += h;
        fit(m_bands[i]);
    }
}

// The largest pixel size at which the text stands in the label, whole.
void OverviewTile::fit(Band &band)
{
    QLabel *const label = band.label;
    QString shape = shapeOf(label->text(), band.digitsAlike);
    if (label->size() == band.fittedSize && shape == band.fittedShape)
        return;
    band.fittedShape = std::move(shape);
    band.fittedSize = label->size();
    QFont font = label->font();
    // Starts from the label's height again, so a font that shrank for a long text can grow back
    // for a short one.
    int px = std::max(1, int(label->height() * 0.78));
    font.setPixelSize(px);
    const QString text = label->text();
    if (!text.isEmpty()) {
        for (int tries = 0; tries < 8 && px > 1; ++tries) {
            const int advance = QFontMetrics(font).horizontalAdvance(text);
            if (advance <= label->width())
                break;
            // At 59 px, an advance of 300 in a label 200 wide gives 59 * 200 / 300 = 39. Taking
            // off at least one pixel keeps rounding from repeating the same size.
            px = std::max(1, std::min(px - 1, int(px * double(label->width()) / advance)));
            font.setPixelSize(px);
        }
    }
    if (label->font() != font)
        label->setFont(font);
}

void OverviewTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_selected ? QColor(0x18, 0x28, 0x48) : QColor(0x10, 0x10, 0x10));
    QColor edge(0x40, 0x40, 0x40);
    int width = std::max(1, height() / 80);
    switch (m_face.attention) {
    case TileFace::Attention::Over:
        edge = QColor(0xFF, 0x20, 0x20);
        width = std::max(3, height() / 40);
        break;
    case TileFace::Attention::Silent:
    case TileFace::Attention::Offline:
        edge = QColor(0x90, 0x90, 0x90);
        width = std::max(3, height() / 40);
        break;
    case TileFace::Attention::None:
        break;
    }
    // Attention outranks selection at the edge: a selected room running over keeps its red frame
    // and shows the selection by its background.
    if (m_selected && m_face.attention == TileFace::Attention::None)
        edge = QColor(0x60, 0xA0, 0xFF);
    QPen pen(edge, width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its line, so the rectangle moves in by half the width, 2.5 for a pen of
    // 5; otherwise the outer half would be clipped.
    const double half = width / 2.0;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void OverviewTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QFrame::mousePressEvent(event);
}

OverviewGrid::OverviewGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OverviewGrid"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
}

// Tiles are matched to faces by position: surplus ones are deleted from the end, and a kept tile
// may come to show another room. That is why the selection is set again by name.
void OverviewGrid::setFaces(const QList<TileFace> &faces)
{
    const bool moved = faces.size() != m_tiles.size();
    while (m_tiles.size() > faces.size())
        delete m_tiles.takeLast();
    while (m_tiles.size() < faces.size()) {
        auto *tile = new OverviewTile(this);
        // The room is read when the click comes, as the tile may have been given another since. A
        // click on the selected tile clears the selection.
        connect(tile, &OverviewTile::clicked, this, [this, tile] {
            selectRoom(m_selected == tile->face().room ? QString() : tile->face().room);
        });
        m_tiles.append(tile);
    }
    bool selectedThere = false;
    for (int i = 0; i < faces.size(); ++i) {
        showFace(i, faces[i]);
        const bool selected = !m_selected.isEmpty() && faces[i].room == m_selected;
        m_tiles[i]->setSelected(selected);
        selectedThere |= selected;
    }
    if (!m_selected.isEmpty() && !selectedThere)
        selectRoom(QString());
    if (moved)
        layOut();
    // A child made after its parent was shown stays hidden until it is made visible.
    for (OverviewTile *t : std::as_const(m_tiles))
        t->setVisible(true);
}

// Leaves the selection alone, so it suits a tile whose room stays the same; a change of rooms goes
// through setFaces(). An index out of range is ignored.
void OverviewGrid::setFace(int index, const TileFace &face)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    showFace(index, face);
}

void OverviewGrid::showFace(int index, const TileFace &face)
{
    OverviewTile *tile = m_tiles[index];
    if (tile->hasFace() && tile->face() == face)
        return;
    tile->show(face);
    emit faceShown(index);
}

// The tiles are updated before the signal goes out, so a listener finds the grid in its new state.
void OverviewGrid::selectRoom(const QString &room)
{
    if (room == m_selected)
        return;
    m_selected = room;
    for (OverviewTile *t : std::as_const(m_tiles))
        t->setSelected(!room.isEmpty() && t->face().room == room);
    emit selectionChanged(room);
}

QSize OverviewGrid::minimumSizeHint() const
{
    // Three tiles and four gaps: 3 * 140 + 4 * 8 = 452 wide, and 96 + 2 * 8 = 112 high.
    return QSize(3 * LeastTileWidth + 4 * Gap, LeastTileHeight + 2 * Gap);
}

void OverviewGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void OverviewGrid::layOut()
{
    const int n = int(m_tiles.size());
    if (n == 0)
        return;
    const QRect area = rect().adjusted(Gap, Gap, -Gap, -Gap);
    m_columns = gridColumns(n, area.size());
    const int rows = (n + m_columns - 1) / m_columns;
    // A cell is a tile with the gap after it, and the last gap lies outside the area, hence the
    // one added. A grid 1016 wide has an area of 1000; three columns give cells of 336 and tiles
    // of 328.
    const double w = double(area.width() + Gap) / m_columns;
    const double h = double(area.height() + Gap) / rows;
    for (int i = 0; i < n; ++i) {
        const int c = i % m_columns;
        const int r = i / m_columns;
        const int x = area.left() + int(std::round(c * w));
        const int y = area.top() + int(std::round(r * h));
        // The next tile's left edge less the gap, so rounding goes into the tiles' sizes and the
        // gaps stay even.
        const int x2 = area.left() + int(std::round((c + 1) * w)) - Gap;
        const int y2 = area.top() + int(std::round((r + 1) * h)) - Gap;
        m_tiles[i]->setGeometry(x, y, std::max(1, x2 - x), std::max(1, y2 - y));
    }
}
