//
// OWFSGetHandlerHelper.h
//
// The read body of the owfs area.
//

#ifndef ZT_TovakWeb_OWFSGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_OWFSGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Peripherals/OWFS.h"
#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Timespan.h>

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class OWFSGetHandlerHelper: public BaseHandlerHelper
	/// Lists the 1-Wire file system through the OWFS reader READER (below the system root of SystemFiles),
	/// or READER_ON_PATH where the board's reader is not installed, run once per request as a program
	/// with the entry path as its only argument, never through a shell. The reader is pointed at the
	/// owserver of the active controller's first enabled 1-Wire bus ("-s" and the bus's address, its
	/// extended property 4) when there is one. Every trimmed, non-empty line of its standard output is
	/// one listed entry. At the top level a reader that fails gives an empty listing; below it, the path
	/// names no entry.
{
public:
	static const char* const READER;
		/// "/opt/owfs/bin/owget".
	static const char* const READER_ON_PATH;
		/// "owget", the reader of the OWFS tools as a distribution installs them.

	static const Poco::Timespan SERVER_ANSWER_LIMIT;
		/// 5 seconds: the longest the reader may take to list the bus server's root for busServerAnswers.

	OWFSGetHandlerHelper();
	~OWFSGetHandlerHelper() override;

	static bool busServerAnswers();
		/// Whether the owserver that the active controller's first enabled 1-Wire bus names lists its
		/// root through the reader; false when no bus names one.

	static bool getOWFS(OWFS& node);
		/// The top level into the node's children. Always true.
	static bool getOWFS(OWFS& node, const std::string& path);
		/// The listing of the path into the node's children; false when the reader did not end with
		/// success (the path names no entry, or no owserver answers).
	static void getInnerOWFS(OWFS& node);
		/// The listing of the entry that the node's name gives into its children.

	static bool markupOWFS(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// GET /bacnetws/owfs. Always true.
	static bool markupOWFS(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& path);
		/// GET /bacnetws/owfs/<path>, the path with a "/" before each segment; false, with nothing sent,
		/// when getOWFS finds no such entry.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_OWFSGetHandlerHelper_INCLUDED
