//
// FileRequestHandler.cpp
//

#include "ZT_TovakWeb/WS/FileRequestHandler.h"

#include "ZT_TovakWeb/WS/HandlerGuard.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"
#include "WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Timestamp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ZT {
namespace TovakWeb {

namespace
{
	const int DEF_FILE_SENT = 3003;

	std::string contentTypeOf(const std::string& path)
	{
		const std::vector<std::string> pieces = ParseHelper().splitString(path, ".", true);
		const std::string last = pieces.size() > 1 ? pieces.back() : std::string();
		if (last == "htm" || last == "html")
			return "text/html";
		if (last == "xml")
			return "application/xml; charset=utf-8";
		if (last == "css")
			return "text/css";
		if (last == "js")
			return "text/javascript";
		if (last == "png")
			return "image/png";
		if (last == "gif")
			return "image/gif";
		if (last == "jpeg")
			return "image/jpeg";
		return "*/*";
	}

	/// Closes the file when the reply ends, however it ends.
	class OpenFile
	{
	public:
		explicit OpenFile(const std::string& path):
			_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
		{
			if (_fd < 0)
				throw Poco::FileNotFoundException(path);
		}

		~OpenFile()
		{
			::close(_fd);
		}

		OpenFile(const OpenFile&) = delete;
		OpenFile& operator=(const OpenFile&) = delete;

		int fd() const
		{
			return _fd;
		}

	private:
		int _fd;
	};
}

FileRequestHandler::FileRequestHandler(const std::string& file, const std::string& requestPath):
	_file(file),
	_requestPath(requestPath)
{
}

FileRequestHandler::~FileRequestHandler()
{
}

void FileRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("FileRequestHandler", response, [&]
	{
		writeLog(DEF_FILE_SENT, _requestPath);
		// The real path has no link left in it: it is the regular file inside the web root that
		// routing found. A file removed since answers 404 through the failure reply. The headers
		// are those of Poco's sendFile(); the size and time come from the open file itself, one
		// fstat() in place of two stat() calls on the path and a stream object per request.
		const OpenFile file(_file);
		struct stat status;
		if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
			throw Poco::FileNotFoundException(_file);
		const Poco::Timestamp modified = Poco::Timestamp::fromEpochTime(status.st_mtime);
		response.set("Last-Modified", Poco::DateTimeFormatter::format(modified, Poco::DateTimeFormat::HTTP_FORMAT));
		response.setContentLength64(status.st_size);
		response.setContentType(contentTypeOf(_requestPath));
		response.setChunkedTransferEncoding(false);
		std::ostream& out = response.send();
		if (request.getMethod() == Poco::Net::HTTPRequest::HTTP_HEAD)
			return;
		char buffer[16384];
		for (off_t left = status.st_size; left > 0 && out;)
		{
			const ssize_t got = ::read(file.fd(), buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				throw Poco::ReadFileException(_file);
			out.write(buffer, got);
			left -= got;
		}
	},
	[&](const std::string&)
	{
		HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
	});
}

} } // namespace ZT::TovakWeb
