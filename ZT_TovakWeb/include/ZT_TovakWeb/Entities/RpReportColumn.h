//
// RpReportColumn.h
//
// A row of rp_report_column.
//

#ifndef ZT_TovakWeb_Entity_RpReportColumn_INCLUDED
#define ZT_TovakWeb_Entity_RpReportColumn_INCLUDED

#include "ZT_TovakWeb/Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReportColumn: public Rp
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

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool propertyMapper(RpReportColumn& row, const std::string& property, std::string text);
		/// Sets the one property from its text; false for an unknown name, the key or a text that does not
		/// convert.

	static bool parseXML(const std::string& body, RpReportColumn& row, RowWrapper::Keys& keys);
	static bool parseXML(Poco::XML::NodeIterator& it, RpReportColumn& row, RowWrapper::Keys& keys);
	static bool parseJSON(const std::string& body, RpReportColumn& row, RowWrapper::Keys& keys);
	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, RpReportColumn& row,
		RowWrapper::Keys& keys);
		/// Read a request body (or the node that holds the row) into row; an "object-identifier" appends the
		/// pair of the client's key and the row's key to keys. False, with definition 3042 logged, when the
		/// body does not parse.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReportColumn)

#endif // ZT_TovakWeb_Entity_RpReportColumn_INCLUDED
