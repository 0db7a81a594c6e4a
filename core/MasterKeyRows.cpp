/*
 * Reads and rewrites the rows of MK_TB. Read scans every row and keeps the first of each known
 * NUM; it skips other NUMs and later duplicates. SameAs compares two snapshots field by field, so
 * a writer can tell whether the rows changed between its earlier read and its own transaction.
 * WriteKeyRow turns NUM 0 into the placeholder and leaves one key row.
 */
#include "core/MasterKeyRows.h"

#include "core/DbCommand.h"
#include "core/DbReader.h"

using sqlite3x::DbCommand;
using sqlite3x::DbConnection;

MasterKeyRows MasterKeyRows::Read(DbConnection& db)
{
    MasterKeyRows rows;
    DbCommand select(db, u"select * from MK_TB;");
    auto reader = select.OpenReader();
    while (reader.Next()) {
        // Columns are NUM, MK, SK, in the order of the table's creation.
        const int num = reader.GetInt(0);
        // The has-flags make only the first row of each NUM count.
        if (num == kDigestRowNum && !rows.hasDigestRow) {
            rows.hasDigestRow = true;
            rows.digest = reader.GetBlob(1);
            rows.wrapped = reader.GetBlob(2);
        } else if (num == kCheckRowNum && !rows.hasCheckRow) {
            rows.hasCheckRow = true;
            rows.check = reader.GetBlob(1);
        } else if (num == kKeyRowNum && !rows.hasKeyRow) {
            rows.hasKeyRow = true;
            rows.setting = reader.GetBlob(1);
            rows.sealed = reader.GetBlob(2);
        }
    }
    return rows;
}

bool MasterKeyRows::SameAs(const MasterKeyRows& other) const
{
    return hasDigestRow == other.hasDigestRow && digest == other.digest && wrapped == other.wrapped &&
           hasCheckRow == other.hasCheckRow && check == other.check && hasKeyRow == other.hasKeyRow &&
           setting == other.setting && sealed == other.sealed;
}

void WriteKeyRow(DbConnection& db, const std::vector<std::uint8_t>& setting, const std::uint8_t* sealed,
                 std::size_t sealedLength)
{
    // Updating when NUM 0 exists keeps a single placeholder, and the update nulls every NUM 0 row
    // if there are several.
    if (db.QueryInt(u"select count(*) from MK_TB where NUM=0;") == 0)
        db.Execute(u"insert into MK_TB values(0,NULL,NULL);");
    else
        db.Execute(u"Update MK_TB set MK=NULL,SK=NULL where NUM=0;");
    // Removing NUM 2 as well clears any earlier key row, so exactly one key row follows the
    // insert.
    db.Execute(u"Delete from MK_TB where NUM=1 or NUM=2;");
    DbCommand insert(db, u"insert into MK_TB values(?,?,?);");
    insert.BindInt(1, MasterKeyRows::kKeyRowNum);
    insert.BindBlob(2, setting.data(), setting.size());
    insert.BindBlob(3, sealed, sealedLength);
    insert.Execute();
}
