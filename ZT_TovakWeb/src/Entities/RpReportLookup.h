//
// RpReportLookup.h
//
// A row of rp_report_lookup.
//

#ifndef ZT_TovakWeb_Entity_RpReportLookup_INCLUDED
#define ZT_TovakWeb_Entity_RpReportLookup_INCLUDED

#include "Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowClass.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReportLookup: public RowClass<RpReportLookup, Rp, RpReportLookup>
	/// A row of rp_report_lookup: one cell of a report, the BACnet property read for a row and a
	/// column.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_RP_REPORT_LOOKUP;
	static const int _COL_ID_RP_REPORT_ROW;
	static const int _COL_ID_RP_REPORT_COLUMN;
	static const int _COL_KEY_IDENTIFIER;
	static const int _COL_LAST_TS;
	static const int _COL_LAST_VALUE;

	explicit RpReportLookup(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~RpReportLookup() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdRpReportLookup() const;
		/// The key; a key column that does not convert throws the value library's conversion error.

	int getIdRpReportRow() const;
		/// The report row the lookup belongs to (not the lookup's own key).

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReportLookup)

#endif // ZT_TovakWeb_Entity_RpReportLookup_INCLUDED
