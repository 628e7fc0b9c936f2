//
// RpReportColumn.h
//
// A row of rp_report_column.
//

#ifndef ZT_TovakWeb_Entity_RpReportColumn_INCLUDED
#define ZT_TovakWeb_Entity_RpReportColumn_INCLUDED

#include "Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowClass.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReportColumn: public RowClass<RpReportColumn, Rp, RpReportColumn>
	/// A row of rp_report_column: one column of a report.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_RP_REPORT_COLUMN;
	static const int _COL_ID_RP_REPORT;
	static const int _COL_KEY_IDENTIFIER;
	static const int _COL_NAME;
	static const int _COL_TAG;
	static const int _COL_SORT_ORDER;

	explicit RpReportColumn(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~RpReportColumn() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdRpReportColumn() const;
		/// The key; a key column that does not convert throws the value library's conversion error.

	void setSortOrder(Poco::UInt32 value);
		/// Stores sort_order, marking the column modified when the value changed.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReportColumn)

#endif // ZT_TovakWeb_Entity_RpReportColumn_INCLUDED
