-- The sample has no ending sequence of its own.

function ending() end
function customending_win() end
function allisdone() end
function updateallcolours() end
function clearletters() end
function writetext() end
function particles() end
