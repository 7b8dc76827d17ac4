/*
 * Walks the tags of a page once, without building a tree, to estimate what laying it out would
 * cost. Scanner jumps from one "<" to the next; a start tag puts its element on a stack, and an
 * end tag, written or implied, takes off its element and everything opened inside it. Tables keep
 * a second stack with their running sizes, and each size is added to the page's total when its
 * table ends. The first limit passed sets the shape and stops the scan, so a refused page may be
 * measured only in part.
 */
#include "htmlshape.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

// Elements that have no content and no end tag. open() keeps them off the stack, where they would
// count as depth until their parent ends.
bool isVoid(const QString &name)
{
    static const QStringList names{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                   "link", "meta", "param", "source", "track", "wbr"};
    return names.contains(name);
}

// Elements whose content is text up to their own end tag.
bool isRawText(const QString &name)
{
    static const QStringList names{"script", "style", "textarea", "title", "xmp"};
    return names.contains(name);
}

struct Tag
{
    QString name; // lower case
    bool closing = false;
    bool selfClosing = false;
    double colspan = 1;
    double rowspan = 1;
};

// A span as the layout reads it: the leading digits, 1 when there are none.
double spanValue(QStringView value)
{
    double n = 0;
    for (const QChar c : value) {
        // Digits stop counting once the value passes 1e9, so a very long number stays finite and
        // is still far above the cell limit.
        if (!c.isDigit() || n > 1e9)
            break;
        n = n * 10 + c.digitValue();
    }
    // "12px" gives 12; "0", "-3" and "abc" give 1, so a cell covers at least itself.
    return n >= 1 ? n : 1;
}

class Scanner
{
public:
    explicit Scanner(QStringView html) : m_html(html) {}

    HtmlShape run()
    {
        qsizetype at = 0;
        while (m_shape == HtmlShape::Fine && (at = m_html.indexOf(QLatin1Char('<'), at)) >= 0)
            at = markup(at);
        // Elements left open at the end of the page end here, so that a table without an end tag
        // is counted too.
        while (m_shape == HtmlShape::Fine && !m_open.isEmpty())
            pop();
        return m_shape;
    }

private:
    // Running size of one open table. columns belongs to the current row and widest is the most it
    // has reached. The numbers are doubles because two spans near 1e10 multiplied together would
    // overflow a 64-bit integer.
    struct Table
    {
        double rows = 0, columns = 0, widest = 0, spannedRows = 0, spannedColumns = 0;
        double weight = 1;
    };

    // Handles the markup that begins with the "<" at this index and returns where the search goes
    // on. The result lies past the "<", which is what lets run() come to an end; a comment or tag
    // that is never closed takes the rest of the page.
    qsizetype markup(qsizetype at)
    {
        const QStringView rest = m_html.mid(at);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype end = m_html.indexOf(QLatin1String("-->"), at + 4);
            return end < 0 ? m_html.size() : end + 3;
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?"))) {
            const qsizetype end = m_html.indexOf(QLatin1Char('>'), at);
            return end < 0 ? m_html.size() : end + 1;
        }
        Tag tag;
        qsizetype i = at + 1;
        if (i < m_html.size() && m_html[i] == QLatin1Char('/')) {
            tag.closing = true;
            ++i;
        }
        const qsizetype nameStart = i;
        while (i < m_html.size() && (m_html[i].isLetterOrNumber() || m_html[i] == QLatin1Char('-')))
            ++i;
        // In "1 < 2" no letter follows, so only the "<" itself is passed over and a tag right
        // behind it is still found.
        if (i == nameStart || !m_html[nameStart].isLetter())
            return at + 1; // a "<" in the text
        tag.name = m_html.mid(nameStart, i - nameStart).toString().toLower();
        i = attributes(i, &tag);
        if (tag.closing)
            close(tag.name);
        else
            open(tag);
        // open() has put the element on the stack by now, and skipRawText() takes it off again.
        // What looks like a tag inside a script or a title is not counted.
        if (!tag.closing && !tag.selfClosing && isRawText(tag.name))
            i = skipRawText(i, tag.name);
        return i;
    }

    // Reads the attributes up to the end of the tag; returns the index after it.
    qsizetype attributes(qsizetype i, Tag *tag)
    {
        const qsizetype n = m_html.size();
        while (i < n) {
            const QChar c = m_html[i];
            if (c == QLatin1Char('>'))
                return i + 1;
            if (c.isSpace() || c == QLatin1Char('/')) {
                // Only a slash directly before the ">" leaves this set: "<td/>" is self-closing,
                // while in "<td / >" the space clears it again.
                tag->selfClosing = c == QLatin1Char('/');
                ++i;
                continue;
            }
            tag->selfClosing = false;
            const qsizetype nameStart = i;
            while (i < n && !m_html[i].isSpace() && m_html[i] != QLatin1Char('=')
                   && m_html[i] != QLatin1Char('>') && m_html[i] != QLatin1Char('/'))
                ++i;
            const QString name = m_html.mid(nameStart, i - nameStart).toString().toLower();
            while (i < n && m_html[i].isSpace())
                ++i;
            if (i >= n || m_html[i] != QLatin1Char('='))
                continue;
            ++i;
            while (i < n && m_html[i].isSpace())
                ++i;
            qsizetype valueStart = i;
            qsizetype valueEnd;
            if (i < n && (m_html[i] == QLatin1Char('"') || m_html[i] == QLatin1Char('\''))) {
                // A ">" inside quotes does not end the tag. Without the closing quote the value
                // runs to the end of the page, and the scan ends with it.
                const qsizetype close = m_html.indexOf(m_html[i], i + 1);
                valueStart = i + 1;
                valueEnd = close < 0 ? n : close;
                i = close < 0 ? n : close + 1;
            } else {
                // An unquoted value may hold slashes, so the one in "<a href=x/>" belongs to the
                // value and does not make the tag self-closing.
                while (i < n && !m_html[i].isSpace() && m_html[i] != QLatin1Char('>'))
                    ++i;
                valueEnd = i;
            }
            const QStringView value = m_html.mid(valueStart, valueEnd - valueStart);
            if (name == QLatin1String("colspan"))
                tag->colspan = spanValue(value);
            else if (name == QLatin1String("rowspan"))
                tag->rowspan = spanValue(value);
        }
        return n;
    }

    // Passes over the element's text and its end tag, ignoring case because name is lower case and
    // the page need not be. Without an end tag the rest of the page is text, and run() takes the
    // element off at the end.
    qsizetype skipRawText(qsizetype i, const QString &name)
    {
        const QString end = QLatin1String("</") + name;
        const qsizetype at = m_html.indexOf(end, i, Qt::CaseInsensitive);
        if (at < 0)
            return m_html.size();
        close(name);
        const qsizetype gt = m_html.indexOf(QLatin1Char('>'), at);
        return gt < 0 ? m_html.size() : gt + 1;
    }

    void open(const Tag &tag)
    {
        // Comes before the new element is put on the stack, so that 300 list items without end
        // tags lie side by side instead of 300 deep, which would pass MaxHtmlDepth.
        closeImplied(tag.name);
        if (tag.name == QLatin1String("table")) {
            Table table;
            table.weight = m_tables.isEmpty() ? 1 : m_tables.last().weight * 2;
            m_tables.append(table);
        } else if (tag.name == QLatin1String("tr")) {
            startRow();
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            addCell(tag);
        }
        if (isVoid(tag.name) || tag.selfClosing) {
            // A self-closed table never reaches m_open, so pop() would not end it. Ending it here
            // keeps m_tables in step with the open "table" elements.
            if (tag.name == QLatin1String("table"))
                endTable();
            return;
        }
        m_open.append(tag.name);
        ++m_openCount[tag.name];
        if (m_open.size() > MaxHtmlDepth)
            m_shape = HtmlShape::TooDeep;
    }

    // An open p, li, dt, dd, td, th, tr or option ends where the next one of
    // its kind begins, within the same list or table.
    struct ImpliedEnd
    {
        QStringList starts, ends, within;
    };

    // Returns the rule that lists the name among its starts, or null for a tag that ends nothing
    // by itself. A name stands in the starts of one rule only, and the static list keeps the
    // pointer valid.
    static const ImpliedEnd *impliedEnd(const QString &name)
    {
        static const QList<ImpliedEnd> rules{
            {{"li"}, {"li"}, {"ul", "ol", "menu"}},
            {{"dt", "dd"}, {"dt", "dd"}, {"dl"}},
            {{"td", "th"}, {"td", "th"}, {"table"}},
            {{"tr"}, {"tr", "td", "th"}, {"table"}},
            {{"option"}, {"option"}, {"select"}},
            {{"p", "div", "ul", "ol", "dl", "table", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
              "blockquote", "hr", "address", "center"},
             {"p"},
             {"table", "td", "th", "li", "div", "blockquote"}},
        };
        for (const ImpliedEnd &rule : rules) {
            if (rule.starts.contains(name))
                return &rule;
        }
        return nullptr;
    }

    void closeImplied(const QString &name)
    {
        const ImpliedEnd *rule = impliedEnd(name);
        if (!rule)
            return;
        // The outermost one within the list or table ends, with all inside
        // it. The search stops below the last one open and after a few
        // levels, so that a page of many siblings deep inside other elements
        // stays quick to measure; one found no nearer is taken as nested.
        constexpr qsizetype Reach = 64;
        // Counts the elements that could end, anywhere on the stack; when there are none the loop
        // below does not run at all.
        int left = 0;
        for (const QString &end : rule->ends)
            left += m_openCount.value(end);
        qsizetype end = -1;
        const qsizetype last = std::max<qsizetype>(0, m_open.size() - Reach);
        // For a new "tr" with table, tr and td open, the search meets td, then tr, and stops with
        // both found; popping from the tr leaves the table. Inside a nested table it stops at the
        // inner "table", so the outer row and cell stay open.
        for (qsizetype k = m_open.size() - 1; k >= last && left > 0 && !rule->within.contains(m_open[k]); --k) {
            if (rule->ends.contains(m_open[k])) {
                end = k;
                --left;
            }
        }
        if (end >= 0)
            popTo(end);
    }

    void close(const QString &name)
    {
        if (m_openCount.value(name) == 0)
            return; // an end tag without its start
        // Everything opened inside ends as well: "</table>" with a row and a cell still open pops
        // three elements.
        for (qsizetype k = m_open.size() - 1; k >= 0; --k) {
            if (m_open[k] == name) {
                popTo(k);
                return;
            }
        }
    }

    void popTo(qsizetype k)
    {
        while (m_open.size() > k)
            pop();
    }

    // The one place where an element leaves the stack, so the count per name and the table stack
    // stay right whichever way it ends.
    void pop()
    {
        const QString name = m_open.takeLast();
        --m_openCount[name];
        if (name == QLatin1String("table"))
            endTable();
    }

    void startRow()
    {
        if (m_tables.isEmpty())
            return;
        Table &t = m_tables.last();
        t.rows += 1;
        t.columns = 0;
    }

    void addCell(const Tag &tag)
    {
        if (m_tables.isEmpty())
            return;
        Table &t = m_tables.last();
        // Cells may come without a "tr"; the table then has one row instead of none, which would
        // make its size zero.
        t.rows = std::max(t.rows, 1.0);
        t.columns += tag.colspan;
        t.widest = std::max(t.widest, t.columns);
        if (tag.rowspan > 1) {
            // The cells below are pushed to the right of a cell spanning rows.
            t.spannedColumns += tag.colspan;
            t.spannedRows = std::max(t.spannedRows, tag.rowspan - 1);
        }
        // A table's size only grows, so the limit can be decided here without waiting for the
        // table's end. Tables still open around this one are added when they end.
        if (cells(t) + m_cells > MaxHtmlTableCells)
            m_shape = HtmlShape::TooManyCells;
    }

    // Spans are counted at their worst. An outer table with 2 rows of 3 columns and one cell of
    // rowspan 3 gives (2 + 2) * (3 + 1) = 16; nested in another table it gives 32.
    static double cells(const Table &t)
    {
        return (t.rows + t.spannedRows) * (t.widest + t.spannedColumns) * t.weight;
    }

    void endTable()
    {
        if (m_tables.isEmpty())
            return;
        m_cells += cells(m_tables.takeLast());
        if (m_cells > MaxHtmlTableCells)
            m_shape = HtmlShape::TooManyCells;
    }

    QStringView m_html;
    QList<QString> m_open;
    // How often each name stands in m_open. It spares close() and closeImplied() a walk through
    // the stack when there is nothing to find.
    QHash<QString, int> m_openCount;
    QList<Table> m_tables;
    // Weighted cells of the tables that have ended; open ones are still in m_tables.
    double m_cells = 0;
    HtmlShape m_shape = HtmlShape::Fine;
};

} // namespace

HtmlShape measureHtml(QStringView html)
{
    // The scanner only views the text and lives for this one call, so the text need not stay valid
    // after the return.
    return Scanner(html).run();
}
