#include "core/common/zieldatei.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace kasto {

ZielDatei::ZielDatei(const QString &pfad)
    : m_pfad(pfad)
{
}

ZielDatei::~ZielDatei()
{
    cancel();
}

bool ZielDatei::open()
{
    m_fehler.clear();
    m_ersetzt = QFileInfo::exists(m_pfad) || QFileInfo(m_pfad).isSymLink();
    if (m_ersetzt) {
        auto save = std::make_unique<QSaveFile>(m_pfad);
        // Never fall back to writing into the old file: it must survive a failure.
        save->setDirectWriteFallback(false);
        m_dev = std::move(save);
        m_offen = m_dev->open(QIODevice::WriteOnly);
    } else {
        m_dev = std::make_unique<QFile>(m_pfad);
        // NewOnly: a file that appeared since the check is not ours to overwrite.
        m_offen = m_dev->open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!m_offen)
        m_fehler = m_dev->errorString();
    return m_offen;
}

bool ZielDatei::write(const char *daten, qint64 laenge)
{
    if (!m_offen)
        return false;
    if (m_dev->write(daten, laenge) == laenge)
        return true;
    m_fehler = m_dev->errorString();
    return false;
}

bool ZielDatei::commit()
{
    if (!m_offen)
        return false;
    m_offen = false;
    if (auto *save = qobject_cast<QSaveFile *>(m_dev.get())) {
        if (save->commit())
            return true;
        m_fehler = save->errorString();
        return false;
    }
    auto *f = static_cast<QFile *>(m_dev.get());
    const bool ok = f->flush() && f->error() == QFileDevice::NoError;
    if (!ok)
        m_fehler = f->errorString();
    f->close();
    if (ok && f->error() == QFileDevice::NoError)
        return true;
    if (m_fehler.isEmpty())
        m_fehler = f->errorString();
    QFile::remove(m_pfad);
    return false;
}

void ZielDatei::cancel()
{
    if (!m_offen)
        return;
    m_offen = false;
    if (auto *save = qobject_cast<QSaveFile *>(m_dev.get())) {
        save->cancelWriting();
        m_dev.reset(); // drops the temporary
        return;
    }
    m_dev->close();
    QFile::remove(m_pfad);
}

QString ZielDatei::errorString() const
{
    if (!m_fehler.isEmpty())
        return m_fehler;
    return m_dev ? m_dev->errorString() : QString();
}

KopierErgebnis kopieren(const Lesen &lesen, const Schreiben &schreiben, const KopierAuftrag &a)
{
    KopierErgebnis e;
    const qint64 block = a.anzahl >= 0 ? std::min(a.block, std::max<qint64>(a.anzahl, 1)) : a.block;
    std::vector<char> eigener;
    std::span<char> puffer = a.puffer;
    if (qint64(puffer.size()) < block) {
        eigener.resize(size_t(block));
        puffer = eigener;
    }
    const qint64 stueck = std::min<qint64>(qint64(puffer.size()), a.block);
    while (a.anzahl < 0 || e.kopiert < a.anzahl) {
        const qint64 wunsch = a.anzahl < 0 ? stueck : std::min(stueck, a.anzahl - e.kopiert);
        const qint64 n = lesen(puffer.data(), wunsch);
        if (n < 0) {
            e.status = KopierStatus::LeseFehler;
            return e;
        }
        if (n == 0) {
            if (a.anzahl >= 0)
                e.status = KopierStatus::ZuKurz;
            return e;
        }
        if (schreiben && !schreiben(puffer.data(), n)) {
            e.status = KopierStatus::SchreibFehler;
            return e;
        }
        e.kopiert += n;
        if (a.nachBlock && !a.nachBlock(n, e.kopiert)) {
            e.status = KopierStatus::Abgebrochen;
            return e;
        }
    }
    return e;
}

Lesen leserVon(QIODevice &quelle)
{
    return [&quelle](char *ziel, qint64 laenge) { return quelle.read(ziel, laenge); };
}

Schreiben schreiberIn(ZielDatei &ziel)
{
    return [&ziel](const char *daten, qint64 laenge) { return ziel.write(daten, laenge); };
}

} // namespace kasto
