#include "cli_fortschritt.h"

#include <QLocale>

#include <algorithm>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kasto::cli {

namespace {
bool s_leise = false;
qsizetype s_breite = 0; // characters of the line on the terminal; 0: none shown

// Fewer redraws would look stuck, more only cost the terminal's time.
constexpr qint64 kAbstandMs = 100;

void schreibe(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}
} // namespace

void setLeise(bool leise)
{
    s_leise = leise;
}

void fortschrittWeg()
{
    if (s_breite == 0)
        return;
    schreibe(u'\r' + QString(s_breite, u' ') + u'\r');
    s_breite = 0;
}

Fortschritt::Fortschritt(QString was)
    : m_was(std::move(was))
    , m_an(!s_leise && isatty(fileno(stderr)) != 0)
{}

Fortschritt::~Fortschritt()
{
    if (m_an)
        fortschrittWeg();
}

void Fortschritt::stand(qint64 fertig, qint64 gesamt)
{
    if (!m_an)
        return;
    // The speed counts from the first report on: opening and collecting are not the work measured.
    if (!m_uhr.isValid())
        m_uhr.start();
    m_summe += fertig >= m_letzt ? fertig - m_letzt : fertig;
    m_letzt = fertig;
    const qint64 jetzt = m_uhr.elapsed();
    // The first stand shows at once; then the line is redrawn at most every kAbstandMs.
    if (m_gezeichnet >= 0 && jetzt - m_gezeichnet < kAbstandMs)
        return;
    m_gezeichnet = jetzt;
    const int prozent = gesamt > 0 ? int(std::clamp(double(fertig) * 100.0 / double(gesamt), 0.0, 100.0)) : 0;
    QString zeile = u"%1: %2 %"_s.arg(m_was).arg(prozent);
    if (jetzt > 0 && m_summe > 0) {
        const double mbs = double(m_summe) / (1024.0 * 1024.0) / (double(jetzt) / 1000.0);
        zeile += u", %1 MB/s"_s.arg(QLocale(QLocale::German).toString(mbs, 'f', 1));
    }
    // A shorter line than the last one blanks what is left of it.
    const QString rest(std::max<qsizetype>(0, s_breite - zeile.size()), u' ');
    schreibe(u'\r' + zeile + rest);
    s_breite = zeile.size() + rest.size();
}

} // namespace kasto::cli
