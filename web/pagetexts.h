#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The browser pages' fixed texts in the interface's language.
//
// The pages are written in Japanese and are served as they stand while the
// interface is Japanese. In another language the service translates a page
// as it serves it: the texts of its HTML (whole text nodes and whole
// attribute values, listed in pagetexts.cpp, where lupdate finds them) are
// replaced by their translations, <html lang> names the language, and the
// translations of the texts its script writes come along in <html
// data-texts>, as JSON keyed by the Japanese, where the script's own qsTr()
// looks them up. The script marks them as qsTr('…') (single quotes, no
// escapes, one argument), which lupdate reads with the script's file name
// as context. No markup and no script is added: the page's
// Content-Security-Policy stays as it is.
//
// The language is the one the installed catalogues speak, read from them at
// the moment of the request (the page's own "ja", translated): the same in
// the program and in a plug-in, and always the language of the texts.

// "ja", or the language code the installed catalogues give the pages.
QString pageLanguage();

// The page `html` in pageLanguage(): `script` is its script, `context` the
// script's file name without ".js". The bytes of `html` themselves in
// Japanese.
QByteArray pageInLanguage(const QByteArray &html, const QByteArray &script, const char *context);

// The texts that `script` marks with qsTr('…'), in their order, once each.
// `unread` (when given) counts the calls of qsTr that are not in that form,
// whose texts a page would then show untranslated.
QStringList scriptTexts(const QByteArray &script, int *unread = nullptr);
