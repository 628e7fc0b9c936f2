//
// RpReportLookup.h
//
// A row of rp_report_lookup.
//

#ifndef ZT_TovakWeb_Entity_RpReportLookup_INCLUDED
#define ZT_TovakWeb_Entity_RpReportLookup_INCLUDED

#include "ZT_TovakWeb/Entities/Rp.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class RpReportLookup: public Rp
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

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool propertyMapper(RpReportLookup& row, const std::string& property, std::string text);
		/// Sets the one property from its text; false for an unknown name, the key or a text that does not
		/// convert.

	static bool parseXML(const std::string& body, RpReportLookup& row, RowWrapper::Keys& keys);
	static bool parseXML(Poco::XML::NodeIterator& it, RpReportLookup& row, RowWrapper::Keys& keys);
	static bool parseJSON(const std::string& body, RpReportLookup& row, RowWrapper::Keys& keys);
	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, RpReportLookup& row,
		RowWrapper::Keys& keys);
		/// Read a request body (or the node that holds the row) into row; an "object-identifier" appends the
		/// pair of the client's key and the row's key to keys. False, with definition 3042 logged, when the
		/// body does not parse.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::RpReportLookup)

#endif // ZT_TovakWeb_Entity_RpReportLookup_INCLUDED
