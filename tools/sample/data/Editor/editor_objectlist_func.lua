-- Editor thumbnails and cursor.

function hotbar_updatethumbnail() end
function updatecursorthumbnail() end
