//
// RpReportRow.h
//
// A row of rp_report_row.
//

#ifndef ZT_TovakWeb_Entity_RpReportRow_INCLUDED
#define ZT_TovakWeb_Entity_RpReportRow_INCLUDED

#include "Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowClass.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReportRow: public RowClass<RpReportRow, Rp, RpReportRow>
	/// A row of rp_report_row: one row of a report, one BACnet device.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_RP_REPORT_ROW;
	static const int _COL_ID_RP_REPORT;
	static const int _COL_KEY_IDENTIFIER;
	static const int _COL_NAME;
	static const int _COL_TAG;
	static const int _COL_SORT_ORDER;

	explicit RpReportRow(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~RpReportRow() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdRpReportRow() const;
		/// The key; a key column that does not convert throws the value library's conversion error.

	void setSortOrder(Poco::UInt32 value);
		/// Stores sort_order, marking the column modified when the value changed.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReportRow)

#endif // ZT_TovakWeb_Entity_RpReportRow_INCLUDED
