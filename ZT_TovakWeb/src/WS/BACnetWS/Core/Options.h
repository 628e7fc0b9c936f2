//
// Options.h
//
// The query options of one REST request.
//

#ifndef ZT_TovakWeb_Options_INCLUDED
#define ZT_TovakWeb_Options_INCLUDED

#include <Poco/DeflatingStream.h>

#include <optional>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Options
	/// The query options of one REST request in the BACnet/WS manner, plus the service's own
	/// ("readback", "debug", "html-report"). Every handler builds one from the decoded query of the
	/// request URI and hands it to the writers of its reply; what an option does to a reply is the
	/// business of the code that reads it. The parser stores any value: which values of alt a
	/// handler accepts is the handler's decision.
	///
	/// A plain, copyable value.
{
public:
	Options();
		/// Creates the defaults: alt "xml" with its content type, compress "none", skip -1,
		/// max-results 0, depth and descendant-depth -1 (no limit), error-prefix "?", priority 16,
		/// readback true, every other text empty, number 0 and flag false.

	~Options();

	void parseOptionsFromQuery(const std::string& query);
		/// Applies the options of query (the decoded query of the request URI, the part after
		/// "?") on top of the current values. The query is split at "&" and each piece at "=";
		/// segments and their parts are trimmed and empty ones dropped, so a piece without a value,
		/// or with an empty one, is ignored, and a value keeps only its part before a further "=".
		/// Keys are compared exactly; unknown keys are ignored; later segments overwrite earlier ones.
		/// Every piece is logged with definition 3031 (its number from 0 and its text).
		///
		/// Numbers may separate thousands with ","; one that does not parse gives skip -1,
		/// max-results 0, depth -1, descendant-depth -1, priority 16 and the sequence bounds 0.
		/// A depth of 0 means no limit, as -1 does. The flags take "true" and "1" for true,
		/// "false" and "0" for false and leave any other value alone. Never throws.

	int level;
		/// Not a query option: how many levels of the .bacnet tree the request has gone down
		/// while it lists them, 0 when the request starts; compared with depth.

	Poco::DeflatingStreamBuf::StreamType deflateType;
		/// The deflate stream kind that compress names: zlib (0) or gzip (1); meaningful only when
		/// compress is "zlib" or "gzip".

	std::string alt;
		/// "alt": the representation, "xml" (default), "json", "plain" or another text.

	std::string compress;
		/// "compress": "none" (default), "gzip" or "zlib".

	std::string contentType;
		/// The content type that goes with alt: "application/xml; charset=utf-8" for "xml",
		/// "application/json" for "json", "text/plain" for "plain"; unchanged by other values.

	int skip;
		/// "skip": -1 by default.

	int maxResults;
		/// "max-results": 0 by default.

	std::string select;
		/// "select".

	std::string filter;
		/// "filter".

	int depth;
		/// "depth": -1 (no limit) by default and for 0.

	int descendantDepth;
		/// "descendant-depth": -1 by default.

	std::string metadata;
		/// "metadata".

	std::string publishedGt;
		/// "published-gt".

	std::string publishedGe;
		/// "published-ge".

	std::string publishedLt;
		/// "published-lt".

	std::string publishedLe;
		/// "published-le".

	unsigned int sequenceGt;
		/// "sequence-gt": 0 by default.

	unsigned int sequenceGe;
		/// "sequence-ge": 0 by default.

	unsigned int sequenceLt;
		/// "sequence-lt": 0 by default.

	unsigned int sequenceLe;
		/// "sequence-le": 0 by default.

	std::vector<std::string> givenSequenceBounds;
		/// The keys of the sequence bounds that the query gave with a value that read: a bound of 0
		/// (sequence-gt=0, every entry) is a bound as any other, not the default.

	std::vector<std::string> unreadableNumbers;
		/// The keys of the number options given with a value that did not read (and that hold their default
		/// therefore), in the order met: a reader whose answer depends on one refuses the request.

	std::string locale;
		/// "locale".

	bool readback;
		/// "readback": true by default.

	std::string errorPrefix;
		/// "error-prefix": the text in front of an error reply's number, "?" by default.

	std::string errorString;
		/// "error-string": when not empty, the whole body of an error reply.

	int priority;
		/// "priority": the BACnet write priority, 16 by default.

	std::optional<std::string> priorityText;
		/// The text of the last "priority" option as the query has it (after "=", untrimmed, empty when
		/// nothing follows); none without such an option.

	bool reverse;
		/// "reverse": false by default.

	bool debug;
		/// "debug": false by default.

	bool htmlReport;
		/// "html-report": false by default.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Options_INCLUDED
