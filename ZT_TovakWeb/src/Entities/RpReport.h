//
// RpReport.h
//
// A row of rp_report.
//

#ifndef ZT_TovakWeb_Entity_RpReport_INCLUDED
#define ZT_TovakWeb_Entity_RpReport_INCLUDED

#include "Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowClass.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReport: public RowClass<RpReport, Rp, RpReport>
	/// A row of rp_report: one report definition.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_RP_REPORT;
	static const int _COL_KEY_IDENTIFIER;
	static const int _COL_TYPE;
	static const int _COL_NAME;
	static const int _COL_TAG;
	static const int _COL_STYLE;
	static const int _COL_INCLUDE_UNITS;

	explicit RpReport(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~RpReport() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdRpReport() const;
		/// The key; a key column that does not convert throws the value library's conversion error.

	void setIncludeUnits(Poco::UInt32 value);
		/// Stores include_units, marking the column modified when the value changed.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReport)

#endif // ZT_TovakWeb_Entity_RpReport_INCLUDED
