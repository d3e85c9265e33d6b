// The manager window's downloads: the direction's ids (all or only new) and
// the changes of a period, day by day.
#include <QApplication>
#include <QWidget>

#include "common/apppath.h"
#include "common/curlwhy.h"
#include "common/dates.h"
#include "common/msg.h"
#include "einvoice/account.h"
#include "einvoice/libefman.h"
#include "ui/frame.h"
#include "ui/sq.h"
#include "windows/korvanman_model.h"
#include "windows/mykorvanman.h"

namespace korvan {
namespace {

// Runs a list call under the wait cursor; false when curl did not run.
// With exit, quiet: a failure is not told but kept there for the caller.
bool runList(const EfmCall& call, const QString& key, bool testMode, QByteArray* answer, CurlExit* exit = nullptr) {
  // The override cursor is pushed before the account is built and popped after the call returns,
  // so each call leaves Qt's override-cursor stack at the depth it found.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const EfmAccount account = efmAccount(key, testMode);
  // The branch depends only on whether exit is given: PREUZMI_PERIOD passes one to collect a
  // reason for each day, while PREUZMI_SVE passes none.
  const bool ran = exit ? EFM_IZVRSI(call, account, answer, exit) : efm::run(call, account, answer);
  QApplication::restoreOverrideCursor();
  return ran;
}

// Both numbers are right-aligned in ten characters, so the progress line keeps its width as the
// count climbs. For example, 3 of 250 becomes nine spaces and 3, a slash, then seven spaces and
// 250.
QString position(int at, int count) {
  return QString::number(at).rightJustified(10) + u'/' + QString::number(count).rightJustified(10);
}

// The whole list goes into one message, so PREUZMI_PERIOD can gather the ids of every day and call
// and show them once.
QString skippedIds(const QStringList& ids) {
  return QString::fromUtf8("Preskočeni su Id-jevi koji nisu celi brojevi: ") + ids.join(QStringLiteral(", "));
}

}  // namespace

// The ids that kman::readIds produced are returned whether or not it reported a problem or skipped
// some; the caller treats an empty list as nothing to refresh.
QList<qint64> MyKORVANMAN::OBRADI_ODG_INV_ID(const QByteArray& answer, const QString& direction) {
  const kman::Ids ids = kman::readIds(answer, direction);
  if (!ids.problem.isEmpty()) MSG(ids.problem);
  if (!ids.skipped.isEmpty()) MSG(skippedIds(ids.skipped));
  return ids.ids;
}

// The day's changes are appended to list by readChanges, each entry's problem is shown at once and
// the skipped ids are added to the caller's list. Only the problem of the whole day is handed
// back, for the caller to count as that day's failure.
QString MyKORVANMAN::OBRADI_ODG_CHANGES(QList<kman::Promena>& list, const QByteArray& answer,
                                        const QString& direction, const QString& pib, const QString& key,
                                        QStringList& skipped) {
  const kman::Changes c = kman::readChanges(answer, direction, pib, key, list);
  for (const QString& p : c.entryProblems) MSG(p);
  skipped << c.skipped;
  return c.dayProblem;
}

// Only one company is worked through: the list holds the firm's PIB with the key that kljuc gave.
void MyKORVANMAN::PREUZMI_SVE(bool onlyNew) {
  const bool testMode = ISTEST();
  QString key;
  // When kljuc fails, nothing is downloaded and the table is not refilled.
  if (!kljuc(key)) return;
  const QList<kman::Promena> companies = {{0, cFIRMA_PIB, key}};
  // Only the full download asks for confirmation; onlyNew goes straight on.
  if (!onlyNew && !MSGYESNO(QString::fromUtf8("Ova operacija može da potraje...\n"
                                               "Da li sigurno želite da preuzmete SVE dokumente sa sajta?")))
    return;
  for (const kman::Promena& company : companies) {
    QByteArray answer;
    // A call that did not run skips the company without touching the local database.
    if (!runList(efm::idsCall(cUI), company.key, testMode, &answer)) continue;
    const QList<qint64> ids = OBRADI_ODG_INV_ID(answer, cUI);
    // The databases are opened only when there are ids, and a failed open skips the company, so
    // EFMDB_ZATVORI_BAZE below is reached only after a successful open.
    if (ids.isEmpty() || !EFMDB_OTVORI_BAZE()) continue;
    aMENJANO.clear();
    MyFRAME box(21, true);
    for (int i = 0; i < ids.size(); ++i) {
      // The stop flag is read once per id, right after the counter is shown.
      box.Disp(position(i + 1, int(ids.size())));
      if (box.lPREKID) break;
      const qint64 id = ids[i];
      // Ids for which EFMDB_JESTE_FALS holds are skipped in both modes; with onlyNew, ids already
      // stored for this PIB are skipped as well.
      if (EFMDB_JESTE_FALS(oSERVER_EFM, cUI, id)) continue;
      if (onlyNew && EFMDB_POSTOJI_INVOICE(oSERVER_EFM, cUI, id, company.pib)) continue;
      // The note is a local of the loop body, so it is destroyed after AZU_JEDAN_INVOICE returns
      // and before the next id.
      const MsgNote note(kman::idNote(id));
      AZU_JEDAN_INVOICE(id, company.key, testMode, company.pib);
    }
    box.End();
    EFMDB_ZATVORI_BAZE();
  }
  // Reached whenever the key and the confirmation were passed, even if every call failed or
  // nothing was refreshed.
  POPUNI_TABELU();
}

// Changes are downloaded day by day from the remembered date to yesterday (both editable), then
// each listed id is refreshed.
void MyKORVANMAN::PREUZMI_PERIOD() {
  const bool testMode = ISTEST();
  const QString section = QStringLiteral("KorvanMan");
  const QString remembered = GETINI(QStringLiteral("POSL_DAT2"), section);
  const QDate yesterday = TODAY().addDays(-1);
  // The saved value is the last run's end date itself, not the day after, so the next default
  // period starts by reading that day again. A blank or unreadable value falls back to yesterday.
  QDate start = remembered.trimmed().isEmpty() ? yesterday : CTOD(remembered);
  if (!start.isValid()) start = yesterday;
  QDate end = yesterday;
  QString key;
  if (!kljuc(key)) return;
  const QList<kman::Promena> companies = {{0, cFIRMA_PIB, key}};
  // A false answer returns before any call, leaving POSL_DAT2 as it was.
  if (!SQ({{.label = QString::fromUtf8("Početni datum"), .value = SQ_VAR(start)},
           {.label = QStringLiteral("Krajnji datum"), .value = SQ_VAR(end)}},
          QStringLiteral(":/res/2levo.png"), oFont, QStringLiteral("Preuzimanje menjanih u periodu")))
    return;

  // Every reason why the period cannot count as read; the end date is
  // remembered only when there is none.
  QStringList failures;
  // Skipped ids from every day and call, shown in one message after the download.
  QStringList skipped;
  // Changes of all days, in the order read; the refresh phase works through them by index.
  QList<kman::Promena> list;
  // Set by either progress frame; a stop during download skips the refresh phase, and a stop in
  // either phase keeps the date from moving.
  bool stopped = false;
  {
    // The frame lives in its own block, so it is destroyed before the skipped-ids message and the
    // second frame appear.
    MyFRAME box(21, true);
    // With start after end the loop runs zero times, nothing fails and the end date is saved; with
    // start equal to end exactly one day is read.
    for (QDate day = start; day.isValid() && day <= end && !stopped; day = day.addDays(1)) {
      for (const kman::Promena& company : companies) {
        box.Disp(DTOC(day));
        // Breaking the inner loop also ends the outer one, through stopped in its condition.
        if (box.lPREKID) {
          stopped = true;
          break;
        }
        QByteArray answer;
        CurlExit exit;
        // A call that did not run is recorded with its day and the curl reason, and the loop goes
        // on, so one bad day does not end the period.
        if (!runList(efm::changesCall(cUI, day), company.key, testMode, &answer, &exit)) {
          // The reason on the day's line, after the call's caption.
          QString why = CURL_RAZLOG(exit);
          failures << DTOC(day) + QStringLiteral(": ") + EFM_ERR_CURL() + u' ' + why.replace(u'\n', u' ');
          continue;
        }
        // A day-level problem is recorded as a failure, but what readChanges already added to list
        // is not removed.
        const QString problem = OBRADI_ODG_CHANGES(list, answer, cUI, company.pib, company.key, skipped);
        if (!problem.isEmpty()) failures << DTOC(day) + QStringLiteral(": ") + problem;
      }
    }
  }
  if (!skipped.isEmpty()) MSG(skippedIds(skipped));

  QList<qint64> notRefreshed;
  // The refresh runs only when changes were gathered and the download was not stopped; with an
  // empty list and no failures, only the date moves.
  if (!list.isEmpty() && !stopped) {
    // A failed open counts as a failure, so the date stays where it was and these days are asked
    // for again next time.
    if (!EFMDB_OTVORI_BAZE()) {
      failures << QString::fromUtf8("Lokalna baza nije otvorena, promene nisu upisane.");
    } else {
      aMENJANO.clear();
      MyFRAME box(21, true);
      for (int i = 0; i < list.size(); ++i) {
        box.Disp(position(i + 1, int(list.size())));
        if (box.lPREKID) {
          stopped = true;
          break;
        }
        const MsgNote note(kman::idNote(list[i].id));
        // Only Osvezen::Greska counts as not refreshed; the ids are gathered for one line from
        // kman::nijeAzurirano.
        if (AZU_JEDAN_INVOICE(list[i].id, list[i].key, testMode, list[i].pib) == Osvezen::Greska)
          notRefreshed << list[i].id;
      }
      box.End();
      EFMDB_ZATVORI_BAZE();
      POPUNI_TABELU();
    }
  }
  if (!notRefreshed.isEmpty()) failures << kman::nijeAzurirano(notRefreshed);
  if (stopped) failures << QStringLiteral("Preuzimanje je prekinuto.");
  if (failures.isEmpty()) {
    // GETINI and CTOD at the top read this value back as the next start.
    PUTINI(QStringLiteral("POSL_DAT2"), section, DTOC(end));
    return;
  }
  MSG(QString::fromUtf8("Preuzimanje menjanih nije potpuno:\n") + failures.join(u'\n') +
      QString::fromUtf8("\nDatum poslednjeg preuzimanja nije pomeren, ti dani će biti traženi ponovo."));
}

}  // namespace korvan
