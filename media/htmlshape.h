#pragma once

#include <QStringView>

// How much work a page of HTML asks of the text layout, measured with a quick
// pass over its tags. Deeply nested elements cost the layout time that grows
// with the square of the depth, and each level of tables inside tables
// doubles the cost of the cells within, so both are bounded before a page is
// handed to the layout.
enum class HtmlShape { Fine, TooDeep, TooManyCells };

constexpr int MaxHtmlDepth = 256;
// Table cells, each weighted 2^(n - 1) for a table nested n deep, the span
// of a cell counted as the cells it covers.
constexpr double MaxHtmlTableCells = 10000;

HtmlShape measureHtml(QStringView html);
