//
// FileRequestHandler.cpp
//

#include "WS/FileRequestHandler.h"

#include "WS/HandlerGuard.h"
#include "WS/WebLog.h"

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
#include <memory>
#include <utility>

namespace ZT {
namespace TovakWeb {

namespace
{
	const int DEF_FILE_SENT = 3003;

	const char* contentTypeOf(const std::string& path)
	{
		// The text after the last dot of the path, the extension of a dotted file name.
		const std::string::size_type dot = path.rfind('.');
		const std::string last = dot == std::string::npos ? std::string() : path.substr(dot + 1);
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

FileRequestHandler::FileRequestHandler(WebRoot::File file, const std::string& requestPath):
	_file(std::move(file)),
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
		// The headers are those of Poco's sendFile(). A kept file goes out of memory; any other is
		// read from its real path, which has no link left in it: the regular file inside the web
		// root that routing found. A file removed since answers 404 through the failure reply.
		std::unique_ptr<OpenFile> pFile;
		Poco::UInt64 size = _file.size;
		if (!_file.content)
		{
			pFile.reset(new OpenFile(_file.path));
			struct stat status;
			if (::fstat(pFile->fd(), &status) != 0 || !S_ISREG(status.st_mode))
				throw Poco::FileNotFoundException(_file.path);
			size = static_cast<Poco::UInt64>(status.st_size);
			response.set("Last-Modified", Poco::DateTimeFormatter::format(Poco::Timestamp::fromEpochTime(status.st_mtime),
				Poco::DateTimeFormat::HTTP_FORMAT));
		}
		else
		{
			response.set("Last-Modified", _file.lastModified);
		}
		response.setContentLength64(static_cast<Poco::Int64>(size));
		response.setContentType(contentTypeOf(_requestPath));
		// The type is the one named here; a browser must not guess another from the content.
		response.set("X-Content-Type-Options", "nosniff");
		response.setChunkedTransferEncoding(false);
		std::ostream& out = response.send();
		if (request.getMethod() == Poco::Net::HTTPRequest::HTTP_HEAD)
			return;
		if (_file.content)
		{
			out.write(_file.content->data(), static_cast<std::streamsize>(_file.content->size()));
			return;
		}
		char buffer[16384];
		for (Poco::UInt64 left = size; left > 0 && out;)
		{
			const ssize_t got = ::read(pFile->fd(), buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				throw Poco::ReadFileException(_file.path);
			out.write(buffer, got);
			left -= static_cast<Poco::UInt64>(got) < left ? static_cast<Poco::UInt64>(got) : left;
		}
	},
	[&](const std::string&)
	{
		HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
	});
}

} } // namespace ZT::TovakWeb
