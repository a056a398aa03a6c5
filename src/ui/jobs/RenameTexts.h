#pragma once

#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/UndoApply.h"

#include <QString>

#include <vector>

// What the boxes of applying and undoing say.

// "撤销 <time> 在 <folder> 的重命名?(共 N 个条目)": which apply, of which list, when, so that an
// apply made in another window is never taken back unawares; with ",其中 K 个上次未能撤销" when
// an earlier undo of it left entries.
QString UndoQuestion(const talvik::ApplyToUndo& apply);

// The offer at start to undo an apply (or finish an undo) an earlier run left unfinished.
QString InterruptedQuestion(const talvik::InterruptedJournal& journal);

// What the person at the desk needs to know of an undo that ran: why it stopped, the journal
// lines it could not use, the entries it could not take back that no row shows. Empty when all
// went well.
QString UndoProblems(
    const talvik::UndoReport& report, const std::vector<talvik::EntryUndo>& unshown);

// What needs a word on the whole when an apply has ended; empty when the rows say it all.
QString ApplyOutcomeText(const talvik::ApplyResult& result);

// The files of the journal folder that the check at start passed over, and why.
QString PassedOverText(const std::vector<std::string>& passedOver);
