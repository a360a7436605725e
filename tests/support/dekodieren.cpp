#include "dekodieren.h"

#include <QFile>
#include <QtGlobal>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace testutil {

QByteArray rohVon(const QString &zip, const QString &name, quint32 *crc, int *methode)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QByteArray roh;
    zip_stat_t st;
    zip_file_t *f = nullptr;
    if (zip_stat(za, name.toUtf8().constData(), 0, &st) == 0
        && (f = zip_fopen_index(za, st.index, ZIP_FL_COMPRESSED)) != nullptr) {
        roh.resize(qsizetype(st.comp_size));
        if (zip_fread(f, roh.data(), st.comp_size) != zip_int64_t(st.comp_size))
            roh.clear();
        zip_fclose(f);
        *crc = st.crc;
        *methode = st.comp_method;
    }
    zip_close(za);
    return roh;
}

kasto::engine::RohLeser leserUeber(const QByteArray &roh, qsizetype stueck)
{
    auto gelesen = std::make_shared<qsizetype>(0);
    return [&roh, stueck, gelesen](char *p, size_t max) -> int64_t {
        const qsizetype k = std::min({qsizetype(max), stueck, roh.size() - *gelesen});
        std::memcpy(p, roh.constData() + *gelesen, size_t(k));
        *gelesen += k;
        return k;
    };
}

kasto::engine::Dekoder::Fehler liesAus(kasto::engine::Dekoder &d, QByteArray &daten, qsizetype ausStueck,
                                       quint64 grenze)
{
    using Fehler = kasto::engine::Dekoder::Fehler;
    QByteArray stueck(ausStueck, '\0');
    int64_t n = 0;
    while (quint64(daten.size()) <= grenze && (n = d.lies(stueck.data(), size_t(ausStueck))) > 0) {
        if (n > ausStueck)
            qFatal("the decoder wrote more than it was asked for");
        daten.append(stueck.constData(), qsizetype(n));
    }
    const Fehler fehler = d.fehler();
    if (n < 0 && fehler == Fehler::Keiner)
        qFatal("-1 without a reason");
    if (d.lies(stueck.data(), size_t(ausStueck)) != n)
        qFatal("the decoder forgot how its stream ended");
    return fehler;
}

} // namespace testutil
