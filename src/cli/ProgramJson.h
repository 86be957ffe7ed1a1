// The JSON objects of the commands' --json output, one function each, so that `report`
// nests exactly the objects that `info`, `forms`, `code` and `strings` print.
#pragma once

#include "model/RunBudget.h"
#include "model/VBProgram.h"

namespace qm {
class JsonWriter;
}

namespace qm::cli {

// `info --json`: header facts, runtime imports, objects and external components.
void WriteInfoJson(JsonWriter& j, const CVBProgram& p);
// `forms --json`: every decoded form's controls with their properties, the pictures with
// their kind and pixel size, and the components.
void WriteFormsJson(JsonWriter& j, const CVBProgram& p);
// `code --json`: every object's handler groups with each procedure's address, and the
// entries of the object table that repeat the object ("aliases"); the listing texts only
// when withListings, each procedure's once, with its first record (a later one names that
// record: "sameAs"). Within the run's output budget: past it, entries are left out.
void WriteCodeJson(JsonWriter& j, const CVBProgram& p, bool withListings, RunBudget& run);
// `strings --json`: every string constant with the places the code uses it.
void WriteStringsJson(JsonWriter& j, const CVBProgram& p);

}  // namespace qm::cli
