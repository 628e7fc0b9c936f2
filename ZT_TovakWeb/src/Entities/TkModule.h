//
// TkModule.h
//
// A row of tk_module.
//

#ifndef ZT_TovakWeb_Entity_TkModule_INCLUDED
#define ZT_TovakWeb_Entity_TkModule_INCLUDED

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

class TkModule: public WrittenRow<TkModule, Tk>
	/// A row of tk_module: one software module of the controller.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_MODULE;
	static const int _COL_NAME;
	static const int _COL_DESCRIPTION;

	explicit TkModule(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkModule() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdTkModule() const;
		/// The module number. Throws Poco::InvalidAccessException for an empty column.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk. Module rows are read-only over REST.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkModule)

#endif // ZT_TovakWeb_Entity_TkModule_INCLUDED
