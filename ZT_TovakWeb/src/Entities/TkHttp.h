//
// TkHttp.h
//
// A row of tk_http.
//

#ifndef ZT_TovakWeb_Entity_TkHttp_INCLUDED
#define ZT_TovakWeb_Entity_TkHttp_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

class TkHttp: public RowClass<TkHttp, Tk, TkHttp>
	/// The row of tk_http: the settings of the web service's plain and secure listeners, one row with key 1.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_HTTP;
	static const int _COL_USE_HTTP;
	static const int _COL_HTTP_PORT;
	static const int _COL_USE_HTTPS;
	static const int _COL_HTTPS_PORT;
	static const int _COL_SSL_PRIVATE_KEY_FILE;
	static const int _COL_SSL_CERTIFICATE_FILE;
	static const int _COL_CERTIFICATE_CASE;

	explicit TkHttp(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkHttp() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkHttp)

#endif // ZT_TovakWeb_Entity_TkHttp_INCLUDED
